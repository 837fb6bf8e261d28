# make run: build and start the main menu. make test: build and run every test.
# make install (PREFIX, DESTDIR) and make package (a Debian package) as usual.
# Each first installs the Debian packages it needs when they are missing: running, installing
# and packaging need only what the build needs; testing adds its tools.
# CMAKE_ARGS passes more settings to CMake, e.g. CMAKE_ARGS=-DGLYPHCRAFT_WERROR=ON.

BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

# What the build needs: the compiler and CMake, python3 to generate the PC font from the
# console fonts, and the libraries (ncursesw, libpng, libsixel, FreeType, zlib, and libcups
# for printing to a CUPS queue).
BUILD_PACKAGES := cmake make g++ pkg-config python3 console-setup-linux libncurses-dev \
                  libpng-dev libsixel-dev libfreetype-dev zlib1g-dev libcups2-dev libwoff-dev
# The Debian package adds dpkg-buildflags and dpkg-shlibdeps, and file, which CPack runs to
# find the programs whose libraries become the package's dependencies.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file
# Testing adds GoogleTest, tmux for the end-to-end tests, clang for the fuzzers, clang-format
# for the style check, man for the manual pages, lintian for the package, setpriv (util-linux)
# to run as nobody, the font tools and fonts the font-format tests read (X's PCF fonts,
# Terminus, Unifont; FontForge and fontconfig read back the OpenType bitmap fonts written), a
# CUPS scheduler that the printer tests run on a private socket, and xterm and mlterm with a
# virtual X server and xdotool to try the mouse on the pixel picture by hand; the start-up
# bench times the programs against nano, with hyperfine; tesseract reads printview's pages back
# for legibility, and a headless Chromium draws the web font's specimen page.
TEST_PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libgmock-dev tmux clang libclang-rt-dev \
                 clang-format man-db groff-base lintian util-linux bdf2psf xfonts-utils \
                 otf2bdf fonts-dejavu-core fontconfig fontforge-nox xfonts-base \
                 xfonts-terminus fonts-terminus-otb unifont cups-daemon xterm mlterm xvfb xdotool \
                 nano hyperfine tesseract-ocr tesseract-ocr-eng chromium-headless-shell

.PHONY: all deps deps-package deps-test configure build run test install package clean

all: build

# $(1): the packages; $(2): apt-get options.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(2) $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get install -y $(2)$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(BUILD_PACKAGES),--no-install-recommends)

deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES),--no-install-recommends)

deps-test:
	$(call install_missing,$(TEST_PACKAGES),)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/glyphcraft

test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHCRAFT_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j$(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A build of its own with Debian's hardening flags; the .deb lands in $(BUILD).
package: deps-package
	JOBS=$(JOBS) CMAKE_ARGS="$(CMAKE_ARGS)" packaging/debian/build-package.sh $(BUILD)/package $(BUILD)

clean:
	rm -rf $(BUILD)
