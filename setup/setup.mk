# The Windows program: native unit tests, the MinGW cross build and the Wine tests.
# Included by the root Makefile, which provides the `apt` macro.

SETUP_DIR := $(CURDIR)/setup
SETUP_NATIVE := $(CURDIR)/build/setup-native
SETUP_WIN := $(CURDIR)/build/setup-win
SETUP_EXE := KipraZunto_Kurulum.exe

SETUP_BUILD_PKGS := cmake make g++ python3 g++-mingw-w64-x86-64 libz-mingw-w64-dev
SETUP_UNIT_PKGS := libgtest-dev zlib1g-dev
# Signing a release, and the Wine suite's test that signs with a throw-away certificate.
SETUP_SIGN_PKGS := osslsigncode openssl
SETUP_WINE_PKGS := wine wine64 xvfb xdotool $(SETUP_SIGN_PKGS)

# A release is signed when a certificate is given (see README): the .pfx, a file holding its
# password, and an RFC 3161 timestamp server. Without KZ_SIGN_PFX the program is built unsigned.
KZ_SIGN_PFX ?=
KZ_SIGN_PASS_FILE ?=
KZ_SIGN_TIMESTAMP ?=
export KZ_SIGN_PFX KZ_SIGN_PASS_FILE KZ_SIGN_TIMESTAMP

SETUP_CROSS_FLAGS := -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++ -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_BUILD_TYPE=MinSizeRel

SETUP_JOBS ?= 2

.PHONY: setup test-setup setup-deps setup-native setup-cross setup-unit setup-wine

setup-deps:
	$(call apt,$(SETUP_BUILD_PKGS) $(SETUP_UNIT_PKGS) $(SETUP_WINE_PKGS))

setup-native:
	$(call apt,$(SETUP_BUILD_PKGS) $(SETUP_UNIT_PKGS))
	cmake -S $(SETUP_DIR) -B $(SETUP_NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(SETUP_NATIVE) -j$(SETUP_JOBS)

setup-cross:
	$(call apt,$(SETUP_BUILD_PKGS))
	cmake -S $(SETUP_DIR) -B $(SETUP_WIN) $(SETUP_CROSS_FLAGS) >/dev/null
	cmake --build $(SETUP_WIN) -j$(SETUP_JOBS)

# The program's load-time imports must stay KERNEL32 and the C runtime (the other system DLLs
# are loaded by name when first needed), and KERNEL32 must supply SetDefaultDllDirectories,
# the program's first call, which keeps DLLs beside the setup file from ever being loaded.
define setup_check_imports
	@dump=$$(x86_64-w64-mingw32-objdump -p $(1)); \
	imports=$$(printf '%s\n' "$$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' '); \
	if [ "$$imports" != "KERNEL32.DLL MSVCRT.DLL " ]; then echo "beklenmeyen içe aktarımlar: $$imports"; exit 1; fi; \
	if ! printf '%s\n' "$$dump" | grep -qE '^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+SetDefaultDllDirectories$$'; then \
	  echo "SetDefaultDllDirectories içe aktarılmıyor"; exit 1; fi; \
	echo "$(1): $$(stat -c %s $(1)) bayt; başlangıçta yalnız KERNEL32 ve msvcrt yüklenir; SetDefaultDllDirectories içe aktarılır (ilk çağrı)"
endef

# The Windows program, ready to hand out: signed when a certificate is given.
setup: setup-cross
	$(if $(KZ_SIGN_PFX),$(call apt,$(SETUP_SIGN_PKGS)))
	@mkdir -p dist
	cp $(SETUP_WIN)/$(SETUP_EXE) dist/$(SETUP_EXE)
	$(call setup_check_imports,dist/$(SETUP_EXE))
	@bash $(SETUP_DIR)/tools/sign.sh dist/$(SETUP_EXE)

setup-unit: setup-native
	cd $(SETUP_NATIVE) && ctest -j$(SETUP_JOBS) --output-on-failure

setup-wine: setup-cross
	$(call apt,$(SETUP_WINE_PKGS))
	$(call setup_check_imports,$(SETUP_WIN)/$(SETUP_EXE))
	bash $(SETUP_DIR)/tests/wine/run.sh $(SETUP_WIN)

# Both suites run even when the first fails, so one run shows every failure.
test-setup: setup-deps
	@status=0; \
	$(MAKE) --no-print-directory setup-unit || status=1; \
	$(MAKE) --no-print-directory setup-wine || status=1; \
	exit $$status
