# What building and running need; packing needs the second list, and the
# tests, sanitizers, fuzzing and benchmarks the third. Packages come with
# --no-install-recommends, so each one a step needs is named here, such as
# clang's sanitizer and fuzzer runtime, which clang only recommends.
RUN_PACKAGES := cmake make g++ pkg-config qt6-base-dev \
                libpng-dev libjpeg-dev libtiff-dev libwebp-dev libgif-dev fonts-dejavu-core \
                libfreetype-dev libfontconfig-dev zlib1g-dev fonts-spleen
DEB_PACKAGES := $(RUN_PACKAGES) dpkg-dev file lintian
TEST_PACKAGES := $(DEB_PACKAGES) qt6-image-formats-plugins libgtest-dev libbenchmark-dev xvfb xauth imagemagick librsvg2-bin time python3 \
                 clang libclang-rt-14-dev libfuzzer-14-dev clang-format desktop-file-utils appstream man-db \
                 gcc-avr avr-libc gcc-arm-none-eabi libnewlib-arm-none-eabi sdcc simavr \
                 gdk-pixbuf-tests golang-1.19-src golang-golang-x-image-dev python3-pil libtiff-tools zsh fish \
                 fonts-terminus-otb
# The screenshot runs the window under Xvfb; the format check needs clang-format alone.
SHOT_PACKAGES := $(RUN_PACKAGES) xvfb xauth
FORMAT_PACKAGES := clang-format

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The programs alone, then the programs with the tests and benchmarks.
BUILD := build
TEST_BUILD := build-test
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
JOBS ?= $(shell nproc)
FUZZ_TIME ?= 300
SMOKE_TIME ?= 30
FUZZ_TARGETS := fuzz_picture fuzz_array fuzz_command fuzz_font

SOURCES = $(shell git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)

.PHONY: deps deps-run deps-deb deps-shot deps-format build build-run build-test build-asan build-fuzz run test format-check bench \
        screenshot icons pictures deb fuzz fuzz-run install install-packages clean

deps-run:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(RUN_PACKAGES)"

deps-deb:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES)"

deps-shot:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(SHOT_PACKAGES)"

deps-format:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FORMAT_PACKAGES)"

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(TEST_PACKAGES)"

install-packages:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# The programs, their man page, completion, icons and package files, with
# only what they need installed.
build: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVFDCONV_TESTS=OFF -DVFDCONV_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# The earlier name of build.
build-run: build

run: build
	./$(BUILD)/vfdconv

# The same with the tests and benchmarks, in a folder of their own, so that
# neither build undoes the other.
build-test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVFDCONV_TESTS=ON -DVFDCONV_BENCH=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVFDCONV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVFDCONV_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The format check, the suite, the suite again under ASan and UBSan, then a
# short run of each fuzz target.
test: build-test build-asan build-fuzz
	@$(MAKE) --no-print-directory format-check
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-run FUZZ_TIME=$(SMOKE_TIME)

fuzz: build-fuzz
	@$(MAKE) --no-print-directory fuzz-run FUZZ_TIME=$(FUZZ_TIME)

# Each target runs FUZZ_TIME seconds on its corpus, grown from the seeds;
# the inputs of faults found before, which every target has, are run first,
# with the same bounds on time and memory.
fuzz-run:
	@rm -rf $(FUZZ_BUILD)/seeds
	@$(FUZZ_BUILD)/fuzz/make_seeds $(FUZZ_BUILD)/seeds/fuzz_picture $(FUZZ_BUILD)/seeds/fuzz_array \
	  $(FUZZ_BUILD)/seeds/fuzz_command $(FUZZ_BUILD)/seeds/fuzz_font 2>/dev/null
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  if ! ls fuzz/regressions/$$t/* > /dev/null 2>&1; then echo "$$t: fuzz/regressions/$$t holds no input"; exit 1; fi; \
	  if ! QT_QPA_PLATFORM=minimal $(FUZZ_BUILD)/fuzz/$$t -timeout=60 -rss_limit_mb=4096 \
	       -artifact_prefix=$(FUZZ_BUILD)/$$t-regression- fuzz/regressions/$$t/* \
	       > $(FUZZ_BUILD)/$$t-regressions.log 2>&1; then \
	    tail -n 40 $(FUZZ_BUILD)/$$t-regressions.log; echo "$$t: a past fault is back"; exit 1; fi; \
	  echo "$$t: the $$(ls fuzz/regressions/$$t | wc -l) inputs of fuzz/regressions/$$t pass"; \
	  echo "$$t: fuzzing for $(FUZZ_TIME) s"; \
	  if ! QT_QPA_PLATFORM=minimal $(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_TIME) -timeout=60 \
	       -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$t- \
	       $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/seeds/$$t > $(FUZZ_BUILD)/$$t.log 2>&1; then \
	    tail -n 60 $(FUZZ_BUILD)/$$t.log; echo "$$t: FAILED (the input is in $(FUZZ_BUILD)/$$t-*)"; exit 1; fi; \
	  grep -E 'DONE' $(FUZZ_BUILD)/$$t.log | tail -n 1; \
	done; \
	echo "fuzz: $(words $(FUZZ_TARGETS)) passed, 0 failed"

# The tree follows .clang-format.
format-check: deps-format
	clang-format --dry-run --Werror $(SOURCES)

bench: build-test
	QT_QPA_PLATFORM=offscreen ./$(TEST_BUILD)/bench/conversion_bench
	python3 bench/loader_bench.py $(TEST_BUILD)/vfdconv $(TEST_BUILD)/bench/png_floor $(TEST_BUILD)/bench/font_load
	./$(TEST_BUILD)/bench/frames_bench

# Its packages, then the build, in turn: two apt-get runs at once would meet
# at dpkg's lock. So do deb and test.
screenshot: deps-shot
	@$(MAKE) --no-print-directory build
	xvfb-run -a -s "-screen 0 1280x800x24" ./$(BUILD)/vfdconv_screenshot docs/screenshot.png

icons: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/vfdconv_draw_icons app/icons

# README's sample pictures and their dots, and its texts, with the options README gives them;
# the six ordinary inputs are made with ImageMagick and rsvg-convert.
SAMPLE_PACKAGES := imagemagick librsvg2-bin
pictures: build
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(SAMPLE_PACKAGES)"
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/vfdconv_draw_samples docs
	./$(BUILD)/vfdconv --fit --background black --preview -o docs/logo-dots.png docs/logo.png
	./$(BUILD)/vfdconv --fill --channel luma --dither floyd-steinberg --preview -o docs/photo-dots.png docs/photo.jpg
	./$(BUILD)/vfdconv --text 'READY 21.5' --align left --preview -o docs/text-left.png
	./$(BUILD)/vfdconv --text 'READY 21.5' --preview -o docs/text-center.png
	./$(BUILD)/vfdconv --text 'READY 21.5' --align right --preview -o docs/text-right.png
	./$(BUILD)/vfdconv --text 'TEMP 21.5 C\nFAN ON' --preview -o docs/text-lines.png
	tools/real_logos.sh ./$(BUILD)/vfdconv docs

# The programs alone, packed; lintian must find nothing to say.
deb: deps-deb
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(BUILD)/vfdconv_*.deb

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
