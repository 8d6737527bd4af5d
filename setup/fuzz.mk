# Coverage-guided fuzzing of the archive reader and the path rule (libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer). Included by the root Makefile,
# which provides the `apt` macro.
#
#   make fuzz                    bounded long run (FUZZ_TIME seconds, default 300)
#   make fuzz-short              quick pass for `make test` (FUZZ_SHORT_TIME, default 25)
#
# A finding stops the run with a non-zero status and leaves the input that caused
# it under build/fuzz/findings/; replay it with `build/fuzz/zip_fuzz FILE`.

FUZZ_DIR := $(CURDIR)/build/fuzz
FUZZ_BIN := $(FUZZ_DIR)/zip_fuzz
FUZZ_CXX ?= clang++
FUZZ_TIME ?= 300
FUZZ_SHORT_TIME ?= 25
FUZZ_PKGS := clang libclang-rt-14-dev zlib1g-dev python3
FUZZ_SRC := $(CURDIR)/setup/tools/zip_fuzz.cpp $(CURDIR)/setup/src/zip.cpp
FUZZ_SEEDS := $(CURDIR)/setup/tests/fuzz-seeds
FUZZ_CXXFLAGS := -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -I$(CURDIR)/setup/src

# New inputs go to the first folder (kept between runs, outside git); the seeds
# and the real payload are read only. The payload (~180 KB) sets the length bound.
FUZZ_ARGS = -max_len=262144 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict=$(FUZZ_DIR)/zip.dict -artifact_prefix=$(FUZZ_DIR)/findings/ \
  $(FUZZ_DIR)/corpus $(FUZZ_SEEDS) $(FUZZ_DIR)/payload

.PHONY: fuzz fuzz-short fuzz-build fuzz-deps

fuzz-deps:
	$(call apt,$(FUZZ_PKGS))

fuzz-build: fuzz-deps $(FUZZ_BIN) $(FUZZ_DIR)/payload/payload.zip $(FUZZ_DIR)/zip.dict
	@mkdir -p $(FUZZ_DIR)/corpus $(FUZZ_DIR)/findings

$(FUZZ_BIN): $(FUZZ_SRC) $(CURDIR)/setup/src/zip.h $(CURDIR)/setup/src/error.h
	@mkdir -p $(FUZZ_DIR)
	$(FUZZ_CXX) $(FUZZ_CXXFLAGS) $(FUZZ_SRC) -lz -o $@

# The real game archive, built from uygulama/ exactly as setup embeds it.
$(FUZZ_DIR)/payload/payload.zip: $(CURDIR)/setup/tools/mkpayload.py $(shell find $(CURDIR)/uygulama -type f 2>/dev/null)
	@mkdir -p $(dir $@)
	python3 $(CURDIR)/setup/tools/mkpayload.py $(CURDIR)/uygulama $@

# Signatures and path pieces the mutator would take long to guess byte by byte.
$(FUZZ_DIR)/zip.dict: $(lastword $(MAKEFILE_LIST))
	@mkdir -p $(FUZZ_DIR)
	@printf '%s\n' \
	  'local="PK\x03\x04"' 'central="PK\x01\x02"' 'end="PK\x05\x06"' \
	  'zip64end="PK\x06\x06"' 'zip64loc="PK\x06\x07"' 'ddesc="PK\x07\x08"' \
	  'ffff="\xff\xff"' 'ffffffff="\xff\xff\xff\xff"' 'deflate="\x08\x00"' \
	  'up="../"' 'dot="./"' 'dotdot=".."' 'bs="\\"' 'drive="C:"' 'nul="\x00"' \
	  'top="uygulama/"' > $@

fuzz: fuzz-build
	@echo "ZIP okuyucu bulanıklaştırılıyor: $(FUZZ_TIME) sn"
	$(FUZZ_BIN) -max_total_time=$(FUZZ_TIME) $(FUZZ_ARGS)

fuzz-short: fuzz-build
	@echo "ZIP okuyucu kısa bulanıklaştırma: $(FUZZ_SHORT_TIME) sn"
	@$(FUZZ_BIN) -max_total_time=$(FUZZ_SHORT_TIME) $(FUZZ_ARGS) >$(FUZZ_DIR)/short.log 2>&1 \
	  || { tail -n 60 $(FUZZ_DIR)/short.log; echo "fuzz-short: bulgu var, bkz. $(FUZZ_DIR)/findings/"; exit 1; }
	@tail -n 12 $(FUZZ_DIR)/short.log | grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|Done' || true
