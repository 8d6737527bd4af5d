# Benchmarks: `make bench` runs every one, each printing its figure with its target,
# then prints them all in one table and fails when a target was missed or a figure
# could not be taken. Included by the root Makefile (which provides `apt`, deps-node,
# deps-chromium, and through setup/setup.mk the `setup` target and the MinGW build).
#
# Every timing target is a ratio to a floor measured in the same run on the same machine,
# runs alternating, since the machine is shared and noisy; the absolute figures stand
# beside each ratio, and the table's heading carries the load average.

BENCH_TABLE := node bench/table.js
BENCH_WINE_RUNS ?= 21
BENCH_FLOOR := $(CURDIR)/build/bench/kz_install_floor.exe

.PHONY: bench bench-trace bench-size bench-browser bench-web bench-firefox bench-wine bench-table-trace

# Every benchmark runs even when an earlier one fails, so one run shows every figure.
bench: deps-node deps-chromium
	@$(BENCH_TABLE) reset
	@status=0; \
	$(MAKE) --no-print-directory bench-size || status=1; \
	$(MAKE) --no-print-directory bench-browser || status=1; \
	$(MAKE) --no-print-directory bench-web || status=1; \
	$(MAKE) --no-print-directory bench-firefox || status=1; \
	$(MAKE) --no-print-directory bench-table-trace || status=1; \
	$(MAKE) --no-print-directory bench-wine || status=1; \
	$(BENCH_TABLE) print || status=1; \
	exit $$status

# Scoring one traced letter, measured in Chromium (median of many presses).
bench-trace: deps-node deps-chromium
	node bench/trace-score.js

# The same, with its figure added to the table.
bench-table-trace: deps-node deps-chromium
	@mkdir -p .tmp/bench
	@node bench/trace-score.js 2>&1 | tee .tmp/bench/trace.out; \
	status=$${PIPESTATUS[0]}; \
	$(BENCH_TABLE) trace .tmp/bench/trace.out $$status; \
	exit $$status

# Program and payload sizes of the build that is handed out.
bench-size:
	@if $(MAKE) --no-print-directory setup; then \
	  bash bench/size.sh dist/$(SETUP_EXE) $(SETUP_WIN)/payload.zip; \
	else \
	  $(BENCH_TABLE) add 'Program boyutu (dist/KipraZunto_Kurulum.exe)' 'derlenemedi' '≤ 680 KB' fail; \
	  exit 1; \
	fi

# Home screen, JS heap after level rounds, store save, adaptive pick.
bench-browser: deps-node deps-chromium
	node bench/browser.js

# Start → home screen of the installed web app with the network off, beside the file:// start;
# then the bytes on the wire of a first visit and of an update, each run even when the other fails.
bench-web: deps-node deps-chromium
	@status=0; \
	node bench/web-start.js || status=1; \
	node bench/web-wire.js || status=1; \
	exit $$status

# A level-1 round in Firefox without a voice beside the same round in Chromium.
bench-firefox: deps-node deps-chromium deps-firefox
	node bench/firefox-round.js

# First installation under Wine against the floor program, on the same payload.
bench-wine: setup-cross $(BENCH_FLOOR)
	$(call apt,$(SETUP_WINE_PKGS))
	bash bench/wine-install.sh $(SETUP_WIN) $(SETUP_WIN)/payload.zip $(BENCH_FLOOR) $(BENCH_WINE_RUNS)

# Plain imports, no hardening, no checks: the least a program can do for the same steps.
$(BENCH_FLOOR): $(CURDIR)/bench/install-floor.cpp
	$(call apt,$(SETUP_BUILD_PKGS))
	@mkdir -p $(dir $@)
	x86_64-w64-mingw32-g++ -std=c++17 -O2 -municode -mwindows -static -s $< \
	  -lz -lole32 -lshell32 -luuid -ladvapi32 -o $@
