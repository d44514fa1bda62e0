# The two commands of the README: `make play` and `make test`.
# Both install what the build needs, configure and build first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
PHONE_BUILD ?= build-phone
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build test test-fast test-asan test-phone play bench fuzz clean

all: build

deps:
	./scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_WERROR=ON $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite, then the phone profile, then once more under AddressSanitizer +
# UndefinedBehaviorSanitizer, then each libFuzzer target for a short while.
test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600
	$(MAKE) test-phone
	$(MAKE) test-asan
	$(MAKE) fuzz

# The phone profile: the library without SDL or libcurl, on OpenGL ES 2 and the Java helpers,
# with its tests in a real JVM (Mesa's software EGL stands in for the phone's GL view).
test-phone: deps
	cmake -S . -B $(PHONE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_PHONE=ON -DKAV_BENCH=OFF -DKAV_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(PHONE_BUILD) -j $(JOBS)
	cd $(PHONE_BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

test-fast: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKAV_SANITIZE=ON -DKAV_BENCH=OFF -DKAV_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 900 -LE no-sanitizer

play: build
	./$(BUILD)/desktop/kav play

bench: build
	./$(BUILD)/bench/kav-bench
	./$(BUILD)/bench/protocol-bench
	KAV_ASSETS=$(BUILD)/assets ./$(BUILD)/bench/fight-bench
	KAV_ASSETS=$(BUILD)/assets ./$(BUILD)/bench/guide-bench
	./$(BUILD)/bench/server-load
	./$(BUILD)/bench/server-http-bench
	KAV_ASSETS=$(BUILD)/assets ./bench/idle_play.sh $(BUILD)/desktop/kav 10
	KAV_ASSETS=$(BUILD)/assets ./$(BUILD)/bench/session-bench
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KAV_ASSETS=$(BUILD)/assets ./$(BUILD)/bench/startup-bench

# libFuzzer targets (clang), each run for FUZZ_SECONDS on its own corpus, JOBS of them at once.
FUZZ_SECONDS ?= 10
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKAV_FUZZ=ON -DKAV_BENCH=OFF -DKAV_WERROR=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz-all
	./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS) $(JOBS)
clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PHONE_BUILD) build-fuzz
