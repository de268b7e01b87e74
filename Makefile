# The two commands of the README: `make run` and `make test`.
# Also: `make package` (Debian packages), `make windows` (the Windows client's
# installer) and `make test-sanitize`.
BUILD ?= build
JOBS ?= $(shell nproc)
RELEASE_BUILD ?= build-release
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows

.PHONY: all deps configure build run test package windows test-sanitize clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A release signs its updates with the product's own key:
#   make package UPDATE_KEY=/path/to/release-update.pub.pem
package: deps
	@if [ -z "$(UPDATE_KEY)" ]; then \
	  echo "make package: name the release update key (an Ed25519 public key in PEM form):"; \
	  echo "  make package UPDATE_KEY=/path/to/release-update.pub.pem"; \
	  exit 2; \
	fi
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVALU_BUILD_TESTS=OFF \
	  -DTOVALU_UPDATE_PUBLIC_KEY=$(abspath $(UPDATE_KEY)) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@cd $(RELEASE_BUILD) && cpack
	@tests/package/check_deb.sh $(RELEASE_BUILD)

# Qt and libcrypto for Windows are built from Debian's sources on the first
# run (about an hour) and cached; UPDATE_KEY as for `make package`, or none
# for a client that trusts the development key (demo and smoke run).
# SIGN_CERT and SIGN_KEY (optionally SIGN_PASS_FILE, SIGN_TIMESTAMP) sign the
# client and its installer with Authenticode (scripts/windows/sign).
windows:
	@scripts/install-deps windows
	@UPDATE_KEY=$(UPDATE_KEY) SIGN_CERT=$(SIGN_CERT) SIGN_KEY=$(SIGN_KEY) SIGN_PASS_FILE=$(SIGN_PASS_FILE) \
	  SIGN_TIMESTAMP=$(SIGN_TIMESTAMP) scripts/build-windows $(WINDOWS_BUILD)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVALU_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -R '^(unit|gui|service)/'

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD)
