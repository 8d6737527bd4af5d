# Entry points. Each target installs what it needs when it is missing, so a
# fresh machine passes `make test` with nothing prepared by hand.
SHELL := /bin/bash
.DEFAULT_GOAL := test

PAGE := $(CURDIR)/uygulama/index.html
PROFILE := $(CURDIR)/.profil
# The same switches the Windows launcher passes to the browser.
APP_FLAGS := --no-first-run --no-default-browser-check --start-maximized \
  --autoplay-policy=no-user-gesture-required --disable-features=Translate

# The Node.js range is package.json's `engines` field; the Makefile reads its floor from there.
NODE_MIN := $(shell sed -n 's/^ *"node": *">= *\([0-9.]*\).*/\1/p' $(CURDIR)/package.json)

APT_CMD := apt-get install -y --no-install-recommends
# Installs the Debian packages among $(1) that are not installed. Only this step needs root:
# anyone else is told which packages are missing and the one command that installs them.
define apt
	@missing=""; for p in $(1); do \
	  [ "$$(dpkg-query -W -f='$${db:Status-Status}' $$p 2>/dev/null)" = installed ] || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then \
	    echo "eksik Debian paketleri:$$missing"; \
	    echo "bunları root olarak kurun, sonra yeniden deneyin: sudo $(APT_CMD)$$missing"; \
	    exit 1; \
	  fi; \
	  echo "kuruluyor:$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  $(APT_CMD) $$missing >/dev/null 2>&1 || { apt-get update -qq && $(APT_CMD) $$missing; }; \
	fi
endef

# Without a colour emoji font, Linux draws the companions and pictures as black outlines
# from the text font; Windows always has one.
EMOJI_FONT := fonts-noto-color-emoji

# Every Debian package `make test` needs, checked (and, as root, installed) in one step so
# that a user without root is told the whole list at once.
TEST_PKGS = chromium $(EMOJI_FONT) $(FIREFOX_PKGS) $(WEBKIT_PKGS) $(SETUP_BUILD_PKGS) $(SETUP_UNIT_PKGS) \
  $(SETUP_WINE_PKGS) $(FUZZ_PKGS)
# The browser test files, each its own suite in `make test` (test-browser-NAME for
# test/browser/NAME.test.js): a lane that is free takes the next file, so the browser tests
# are shared between the lanes instead of keeping one lane busy long after the other ends.
# Listed by how long each took here, longest first; a file not listed comes last.
BROWSER_ORDER := robust windows web letters children games playthrough audit play parent widgets touch tracing \
  full-device theme parent-studio screens audio polish page
BROWSER_FILES := $(patsubst test/browser/%.test.js,%,$(wildcard test/browser/*.test.js))
BROWSER_SUITES := $(addprefix test-browser-,$(filter $(BROWSER_FILES),$(BROWSER_ORDER)) \
  $(filter-out $(BROWSER_ORDER),$(BROWSER_FILES)))
# The suites of `make test`, in the order the lanes take them. Each runs even when an earlier
# one failed. Wine comes first: it waits more than it works, and the browser files beside it
# use what it leaves; the longest pieces go before the short ones, so the lanes end together.
# The other engines' lanes (test/engines/) take three minutes or more each: they start
# beside Wine, before the Chromium files.
ENGINE_SUITES := test-firefox test-webkit
TEST_SUITES := setup-wine $(ENGINE_SUITES) setup-unit $(wordlist 1,2,$(BROWSER_SUITES)) test-js \
  $(wordlist 3,5,$(BROWSER_SUITES)) fuzz-short $(wordlist 6,999,$(BROWSER_SUITES))

.PHONY: emoji-font test deps play deps-node node-runtime deps-chromium deps-firefox deps-webkit test-js \
  test-browser test-firefox test-webkit bench screenshots

# Two lanes side by side, each taking the next suite not yet started; TEST_JOBS=1 runs
# the suites one after another. The browser files share one Chromium, started around them.
TEST_JOBS ?= 2

test: deps deps-node
	@MAKE="$(MAKE)" node test/helpers/shared-browser.js bash test/suites.sh $(TEST_JOBS) $(TEST_SUITES)

# Packages, a usable node, and build folders this user can write to. What counts is another
# account's files: this user's own read-only files and links (the kept Wine prefix has both,
# links to system files among them) are theirs to replace.
deps: node-runtime
	$(call apt,$(TEST_PKGS))
	@bad=""; for d in build dist .tmp; do \
	  [ -e "$$d" ] && [ -n "$$(find "$$d" ! -type l ! -user "$$(id -u)" ! -writable -print -quit 2>/dev/null)" ] && bad="$$bad $$d"; \
	done; \
	if [ -n "$$bad" ]; then \
	  echo "bu klasörlerde $$(id -un) kullanıcısının yazamadığı dosyalar var:$$bad; sahipliğini alın: sudo chown -R $$(id -un)$$bad"; \
	  exit 1; \
	fi

# A node of at least NODE_MIN with npm. When there is none, Debian's nodejs is installed
# if Debian's is new enough; otherwise the run stops here, naming the version it needs.
node-runtime:
	@ok() { v=$$(node -p process.versions.node 2>/dev/null) && \
	  [ "$$(printf '%s\n' "$(NODE_MIN)" "$$v" | sort -V | head -n1)" = "$(NODE_MIN)" ] && command -v npm >/dev/null; }; \
	ok && exit 0; \
	have=$$(node --version 2>/dev/null || echo "node yok"); command -v npm >/dev/null || have="$$have, npm yok"; \
	deb() { apt-cache policy nodejs 2>/dev/null | sed -n 's/^ *Candidate: *\([0-9]*:\)\{0,1\}\([0-9.]*\).*/\2/p'; }; \
	d=$$(deb); if [ -z "$$d" ] && [ "$$(id -u)" = 0 ]; then apt-get update -qq; d=$$(deb); fi; \
	if [ -z "$$d" ] || [ "$$(printf '%s\n' "$(NODE_MIN)" "$$d" | sort -V | head -n1)" != "$(NODE_MIN)" ]; then \
	  echo "Node.js $(NODE_MIN) ya da daha yenisi (npm ile) gerekli; bu makinede: $$have, Debian'ın nodejs paketi: $${d:-yok}. Node.js $(NODE_MIN)+ kurun ve yeniden deneyin."; \
	  exit 1; \
	fi; \
	if [ "$$(id -u)" != 0 ]; then \
	  echo "Node.js $(NODE_MIN)+ gerekli ($$have); Debian'ın $$d sürümünü root olarak kurun: sudo $(APT_CMD) nodejs npm"; \
	  exit 1; \
	fi; \
	echo "kuruluyor: nodejs $$d"; export DEBIAN_FRONTEND=noninteractive; \
	$(APT_CMD) nodejs >/dev/null && { command -v npm >/dev/null || $(APT_CMD) npm >/dev/null; }; \
	ok || { echo "Node.js $(NODE_MIN)+ kurulamadı; bu makinede: $$(node --version 2>/dev/null || echo 'node yok')"; exit 1; }

deps-node: node-runtime node_modules/.kz-stamp
node_modules/.kz-stamp: package.json package-lock.json | node-runtime
	@if [ -e node_modules ] && [ -n "$$(find node_modules ! -writable -print -quit 2>/dev/null)" ]; then \
	  echo "node_modules $$(id -un) kullanıcısına ait değil; sahipliğini alın: sudo chown -R $$(id -un) node_modules"; exit 1; \
	fi
	npm ci --no-audit --no-fund --loglevel=error
	@touch $@

deps-chromium:
	$(call apt,chromium)

# Debian's Firefox ESR, which the Firefox lane drives headless (no display needed).
FIREFOX_PKGS := firefox-esr
deps-firefox:
	$(call apt,$(FIREFOX_PKGS))

# WebKitGTK's MiniBrowser, started by its WebDriver, under an X server of its own; the two
# GStreamer sets give it MediaRecorder's encoders, and Mesa's drivers the software drawing
# it is told to use (Debian only recommends those three with WebKit).
WEBKIT_PKGS := webkit2gtk-driver gstreamer1.0-plugins-bad gstreamer1.0-libav libgl1-mesa-dri xvfb
deps-webkit:
	$(call apt,$(WEBKIT_PKGS) $(EMOJI_FONT))

emoji-font:
	$(call apt,$(EMOJI_FONT))

# Every unit test file in one process (see test/unit/all.js).
test-js: deps-node
	node --test-reporter=spec test/unit/all.js

test-browser: deps-node deps-chromium
	node test/helpers/shared-browser.js node --test --test-concurrency=1 --test-reporter=spec test/browser/*.test.js

# The engine flows (test/engines/scenario.js and firefox-faults.js) in Firefox, each in a
# fresh profile, on the served web build and on the file:// page.
test-firefox: deps-node deps-firefox
	node test/engines/run.js firefox

# The same flows and webkit-faults.js in WebKit, each in a fresh session
# (KZ_WEBKIT_DRIVER and KZ_MINIBROWSER name other binaries).
test-webkit: deps-node deps-webkit
	node test/engines/run.js webkit

# One browser test file: test-browser-parent runs test/browser/parent.test.js.
test-browser-%: deps-node deps-chromium
	node --test --test-reporter=spec test/browser/$*.test.js

play:
	@url=$$(node -e 'console.log(require("url").pathToFileURL(process.argv[1]).href)' "$(PAGE)"); \
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "Ekran yok: oyunu bir Chromium tarayıcısında açın:"; \
	  echo "  $(PAGE)"; \
	  echo "  chromium --app=$$url --user-data-dir=$(PROFILE)"; \
	  exit 0; \
	fi; \
	browser=$$(command -v chromium || command -v chromium-browser || command -v google-chrome || true); \
	if [ -z "$$browser" ]; then $(MAKE) --no-print-directory deps-chromium; browser=$$(command -v chromium); fi; \
	if [ "$$(dpkg-query -W -f='$${db:Status-Status}' $(EMOJI_FONT) 2>/dev/null)" != installed ]; then \
	  if [ "$$(id -u)" = 0 ]; then $(MAKE) --no-print-directory emoji-font; \
	  else echo "renkli emoji yazı tipi yok (emojiler siyah çizgi görünür): sudo $(APT_CMD) $(EMOJI_FONT)"; fi; \
	fi; \
	extra=""; [ "$$(id -u)" = 0 ] && extra="--no-sandbox"; \
	echo "başlatıldı: $$browser --app=$$url --user-data-dir=$(PROFILE) $(APP_FLAGS) $$extra"; \
	nohup "$$browser" --app="$$url" --user-data-dir="$(PROFILE)" $(APP_FLAGS) $$extra >/dev/null 2>&1 &

# Renders every screen and dialog at three window sizes into .tmp/screenshots/.
screenshots: deps-node deps-chromium emoji-font
	node bench/screenshots.js

include setup/setup.mk
include setup/fuzz.mk
include bench/bench.mk
include web/web.mk
