# The web build: the game as an installable web app that plays offline.
# Included by the root Makefile (which provides deps-node: the build slims the scripts with esbuild).
#
#   make web     dist/web/ and dist/KipraZunto-web.zip
#   make serve   dist/web/ on http://localhost:8080 (WEB_PORT), for a try in a browser

WEB_OUT := dist/web
WEB_ZIP := dist/KipraZunto-web.zip
WEB_PORT ?= 8080

.PHONY: web serve

web: deps-node
	@node web/build.js --out $(WEB_OUT) --zip $(WEB_ZIP)

serve: web
	@node web/serve.js --root $(WEB_OUT) --port $(WEB_PORT)
