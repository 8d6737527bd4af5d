# Entry points. Each target installs what it needs when it is missing, so a
# fresh machine passes `make test` with nothing prepared by hand.
SHELL := /bin/bash
.DEFAULT_GOAL := test

PAGE := $(CURDIR)/uygulama/index.html
PROFILE := $(CURDIR)/.profil
# The same switches the Windows launcher passes to the browser.
APP_FLAGS := --no-first-run --no-default-browser-check --start-maximized \
  --autoplay-policy=no-user-gesture-required --disable-features=Translate

APT_INSTALL = DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends
# Installs Debian packages, refreshing the package lists only when a first try fails.
define apt
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "kuruluyor:$$missing"; \
	  $(APT_INSTALL) $$missing >/dev/null 2>&1 || { apt-get update -qq && $(APT_INSTALL) $$missing; }; \
	fi
endef

.PHONY: test play deps-node deps-chromium test-js test-browser bench screenshots

test: test-js test-browser test-setup fuzz-short

deps-node: node_modules/.kz-stamp
node_modules/.kz-stamp: package.json package-lock.json
	npm ci --no-audit --no-fund --loglevel=error
	@touch $@

deps-chromium:
	$(call apt,chromium)

test-js: deps-node
	node --test --test-reporter=spec test/unit/

test-browser: deps-node deps-chromium
	node --test --test-concurrency=1 --test-reporter=spec test/browser/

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
	extra=""; [ "$$(id -u)" = 0 ] && extra="--no-sandbox"; \
	echo "başlatıldı: $$browser --app=$$url --user-data-dir=$(PROFILE) $(APP_FLAGS) $$extra"; \
	nohup "$$browser" --app="$$url" --user-data-dir="$(PROFILE)" $(APP_FLAGS) $$extra >/dev/null 2>&1 &

# Renders every screen and dialog at three window sizes into .tmp/screenshots/.
screenshots: deps-node deps-chromium
	$(call apt,fonts-noto-color-emoji)
	node bench/screenshots.js

include setup/setup.mk
include setup/fuzz.mk
include bench/bench.mk
