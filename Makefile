# Brimhale OS: one entry point for setting up, running and testing everything.
#   make deps   install what a fresh Debian machine lacks
#   make run    build everything, start the service and the desktop app
#   make test   build everything and run every suite
#   make install  the desktop app under PREFIX (default /usr/local)

SHELL := /bin/bash
PRESET ?= release
PREFIX ?= /usr/local
BUILD_DIR := $(CURDIR)/build

.PHONY: all deps run test bench console console-deps shell install service e2e-deps FORCE \
        test-console test-shell test-service test-e2e test-desktop bench-shell bench-service \
        check-format

all: console shell service

# ---- dependencies -----------------------------------------------------------
deps:
	scripts/install-deps.sh
	$(MAKE) --no-print-directory console-deps
	@if [ -f tests/e2e/package.json ]; then $(MAKE) --no-print-directory e2e-deps; fi

console-deps: console/node_modules/.package-lock.json

console/node_modules/.package-lock.json: console/package-lock.json
	cd console && npm ci --no-audit --no-fund
	@touch $@

e2e-deps: tests/e2e/node_modules/.package-lock.json

tests/e2e/node_modules/.package-lock.json: tests/e2e/package-lock.json
	cd tests/e2e && npm ci --no-audit --no-fund
	@touch $@

# ---- console: writes dist/ at the top, which the shell embeds ---------------
# Built again only when a source, the configuration or the lock file changed
# (the folders are listed too, so that a removed file counts), or when dist/
# is gone. A build of the same sources leaves dist/ byte for byte and time for
# time as it was, so the shell does not embed it again.
CONSOLE_STAMP := $(BUILD_DIR)/console.stamp
CONSOLE_INPUTS := $(shell find console/src console/scripts) console/index.html console/package.json \
  console/package-lock.json console/tsconfig.json console/vite.config.ts console/node_modules/.package-lock.json

console: console-deps $(CONSOLE_STAMP)

$(CONSOLE_STAMP): $(CONSOLE_INPUTS) $(if $(wildcard dist/index.html),,FORCE)
	cd console && npm run build
	@mkdir -p $(@D) && touch $@

FORCE:

# The build first, which fails when the script or style sheet is over its
# size budget; then lint and format: make test fails on unformatted or
# lint-failing code.
test-console: console
	cd console && npm run -s lint && npm run -s format:check && npm test

# ---- shell: the desktop executable ------------------------------------------
# Configured once (again when the presets change); the build itself runs
# CMake again when a CMake file changed.
configure = d=$(BUILD_DIR)/$(1)-$(PRESET); \
  if [ ! -f $$d/build.ninja ] || [ $(1)/CMakePresets.json -nt $$d/CMakeCache.txt ]; then \
    (cd $(1) && cmake --preset $(PRESET) >/dev/null); fi

shell: console
	@$(call configure,shell)
	cd shell && cmake --build --preset $(PRESET)

test-shell: shell
	cd shell && ctest --preset $(PRESET)

# The executable, its desktop entry and icons under $(PREFIX).
install: shell
	cmake --install $(BUILD_DIR)/shell-$(PRESET) --prefix $(PREFIX)

bench-shell: shell
	cd shell && cmake --build --preset $(PRESET) --target shell-bench updater-bench && \
	  ../build/shell-$(PRESET)/bench/shell-bench && ../build/shell-$(PRESET)/bench/updater-bench

# ---- service: the REST service ----------------------------------------------
service:
	@$(call configure,service)
	cd service && cmake --build --preset $(PRESET)

test-service: service
	cd service && ctest --preset $(PRESET)

bench-service: service
	service/bench/run-bench.sh $(BUILD_DIR)/service-$(PRESET)/brimhale-service
	service/bench/bookings.sh $(BUILD_DIR)/service-$(PRESET)/brimhale-service $(BUILD_DIR)/service-$(PRESET)/brimhale-testkit

# ---- end to end: the built console in Chromium against the real service -----
test-e2e: e2e-deps console-deps service
	cd tests/e2e && node run.mjs --service $(BUILD_DIR)/service-$(PRESET)/brimhale-service

# ---- desktop: the shipped console inside the shell's test build, driven by
# WebKitWebDriver, in private namespaces; bounded, and everything it started
# ends with it.
test-desktop: e2e-deps shell service
	cd tests/e2e && timeout --kill-after=15 900 node desktop/run.mjs \
	  --service $(BUILD_DIR)/service-$(PRESET)/brimhale-service \
	  --shell $(BUILD_DIR)/shell-$(PRESET)/brimhale-os-automation

# ---- style: one format per language, checked in every run ------------------
check-format:
	@files=$$(git ls-files '*.cpp' '*.hpp' '*.h' '*.cc'); \
	clang-format --dry-run -Werror $$files && echo "check-format: $$(echo $$files | wc -w) C++ files formatted"

# ---- everything -------------------------------------------------------------
# Each component joins once it exists. Every suite runs even when an earlier
# one fails; the target fails if any did.
SUITES := check-format test-console \
  $(if $(wildcard shell/CMakeLists.txt),test-shell) \
  $(if $(wildcard service/CMakeLists.txt),test-service) \
  $(if $(wildcard tests/e2e/run.mjs),test-e2e) \
  $(if $(wildcard tests/e2e/desktop/run.mjs),test-desktop)

test:
	@failed=""; \
	for s in $(SUITES); do \
	  $(MAKE) --no-print-directory $$s || failed="$$failed $$s"; \
	done; \
	if [ -n "$$failed" ]; then echo "FAILED suites:$$failed"; exit 1; fi; \
	echo "all suites passed:$(SUITES)"

bench: bench-shell bench-service

# Starts the service with its embedded database in .data/ and the desktop app;
# stopping the app stops the service.
run:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display available (DISPLAY and WAYLAND_DISPLAY are unset); the desktop app needs one." >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory all
	@mkdir -p .data
	@BRIMHALE_DATA_DIR=$(CURDIR)/.data $(BUILD_DIR)/service-$(PRESET)/brimhale-service & svc=$$!; \
	trap 'kill $$svc 2>/dev/null; wait $$svc 2>/dev/null' EXIT; \
	$(BUILD_DIR)/shell-$(PRESET)/brimhale-os
