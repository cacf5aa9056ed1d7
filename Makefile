# Brimhale OS: one entry point for setting up, running and testing everything.
#   make deps   install what a fresh Debian machine lacks
#   make run    build everything, start the service and the desktop app
#   make test   build everything and run every suite

SHELL := /bin/bash
BUILD_TYPE ?= release
JOBS ?= $(shell nproc)

.PHONY: all deps run test console console-deps \
        test-console

all: console

# ---- dependencies -----------------------------------------------------------
deps:
	scripts/install-deps.sh
	$(MAKE) console-deps

console-deps: console/node_modules/.package-lock.json

console/node_modules/.package-lock.json: console/package-lock.json
	cd console && npm ci --no-audit --no-fund
	@touch $@

# ---- console ----------------------------------------------------------------
console: console-deps
	cd console && npm run build

test-console: console-deps
	cd console && npm test

# ---- everything -------------------------------------------------------------
# Every suite runs even when an earlier one fails; the target fails if any did.
SUITES := test-console

test: console
	@failed=""; \
	for s in $(SUITES); do \
	  $(MAKE) --no-print-directory $$s || failed="$$failed $$s"; \
	done; \
	if [ -n "$$failed" ]; then echo "FAILED suites:$$failed"; exit 1; fi; \
	echo "all suites passed: $(SUITES)"
