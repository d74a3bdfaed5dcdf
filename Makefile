# Every package that building, running, testing and benchmarking need.
PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-image-formats-plugins \
            libgtest-dev libbenchmark-dev libpng-dev libjpeg-dev libtiff-dev fonts-dejavu-core \
            xvfb xauth imagemagick time python3 clang libfuzzer-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench screenshot install clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vfdconv

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/conversion_bench
	python3 bench/loader_bench.py $(BUILD)/vfdconv

screenshot: build
	xvfb-run -a -s "-screen 0 1280x800x24" ./$(BUILD)/vfdconv_screenshot docs/screenshot.png

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
