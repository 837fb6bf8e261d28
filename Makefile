# make run: build and start the main menu. make test: build and run every test.
# make install (PREFIX, DESTDIR) and make package (a Debian package) as usual.
# Both first install the Debian packages the build needs when they are missing.

BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
PACKAGES := cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libpng-dev \
            tmux clang libclang-rt-dev console-setup-linux libsixel-dev man-db groff-base dpkg-dev \
            clang-format libcairo2-dev libfreetype-dev zlib1g-dev python3

.PHONY: all deps build run test install package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/glyphcraft

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
