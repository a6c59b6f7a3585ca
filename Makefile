# make run   - install what is missing, build the game, its tools and its
#              packages (not the tests or benchmarks), start the game
# make test  - install what is missing, build the normal configuration and the
#              sanitizer one (clang, which also builds the fuzz targets), run every test
#              in both but the two sweeps (ASAN_SKIP), which run in the normal one only
# make bench - build and run the benchmarks (release build)

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: run test bench fuzz deps configure configure-asan build build-game build-asan clean

# A word quoted for the shell, whatever it holds (spaces, an apostrophe).
quote = '$(subst ','\'',$(1))'
# The path the build reads the clone through: its own, or a link with a
# plain path when its own holds a character that Ninja's reader of the
# compiler's dependency files takes paths apart at (an apostrophe, say), so
# that a second build has nothing to do and changed headers are followed
# (tools/source-path.sh). A build folder is reached through it too.
SOURCE := $(shell bash tools/source-path.sh)
build_path = $(call quote,$(if $(filter /%,$(1)),$(1),$(SOURCE)/$(1)))

# A build folder whose configure never got as far as writing its build
# files (build.ninja) is configured afresh: CMake keeps what it learnt of
# the compilers and what it did not find (CMakeCache.txt, CMakeFiles/), so
# that a first configure that failed, for a reason now gone, would fail
# again. The recipe line removes those two then, and is empty otherwise: a
# folder configured once keeps its build. (The folder is looked at when
# the recipe runs, after deps.)
forget_failed_configure = $(if $(shell test -f $(1)/CMakeCache.txt && test ! -f $(1)/build.ninja && echo failed),rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles)

deps:
	@bash tools/setup-deps.sh

configure: deps
	$(call forget_failed_configure,$(call build_path,$(BUILD)))
	cmake -S $(call quote,$(SOURCE)) -B $(call build_path,$(BUILD)) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# Everything: the game, the tests and the benchmarks.
build: configure
	cmake --build $(call build_path,$(BUILD)) -j $(JOBS)

# Only what the game runs with: the program, the content tools, the packages.
build-game: configure
	cmake --build $(call build_path,$(BUILD)) -j $(JOBS) --target game

# One sanitizer build serves the tests and the libFuzzer targets, so the
# code is compiled twice in all, not three times.
configure-asan: deps
	$(call forget_failed_configure,$(call build_path,$(ASAN_BUILD)))
	CC=clang CXX=clang++ cmake -S $(call quote,$(SOURCE)) -B $(call build_path,$(ASAN_BUILD)) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPALOVEX_SANITIZE=ON -DPALOVEX_FUZZ=ON -DPALOVEX_BENCH=OFF $(CMAKE_FLAGS)

build-asan: configure-asan
	cmake --build $(call build_path,$(ASAN_BUILD)) -j $(JOBS)

run: build-game
	cd $(BUILD)/run && ./palovex $(ARGS)

# The two sweeps (every number setting at far values, every page at four
# sizes) run in the normal configuration only: under the sanitizers they
# take most of an hour of processor time over code the other tests run
# there too.
ASAN_SKIP = -E 'SettingExtremesTest|EveryPageOnScreenTest'
# The suppressions' path is quoted twice: for the shell (a clone's path may
# hold spaces or an apostrophe) and for the sanitizers' option parser, which
# splits its options at spaces unless a value is quoted.
LSAN_SUPP = $(subst ','\'',$(CURDIR)/tests/lsan.supp)
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS='suppressions="$(LSAN_SUPP)":print_suppressions=0'

# A failed sanitizer test runs once more: LeakSanitizer's scan at exit can
# itself crash ("Tracer caught signal 11") while the GL driver's threads
# end. (It does not follow the dynamic thread-local blocks of the libraries
# loaded at run time, intercept_tls_get_addr=0: with this glibc their
# bounds as it reads them can be garbage, and scanning them crashed the
# tracer every time in some start-up layouts.) A test that fails twice
# fails the run.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) --repeat until-pass:2 $(ASAN_SKIP)

# Longer fuzzing runs: FUZZ_SECONDS per target.
fuzz: build-asan
	cd $(ASAN_BUILD) && for t in bin/fuzz_*; do \
	  name=$${t#bin/fuzz_}; mkdir -p corpus-long/$$name; \
	  $(SAN_ENV) $$t -max_total_time=$(FUZZ_SECONDS) corpus-long/$$name ../fuzz/corpus/$$name || exit 1; \
	done

bench: build
	$(BUILD)/bin/core_bench
	$(BUILD)/bin/frame_bench
	$(BUILD)/bin/synth_bench
	$(BUILD)/bin/audio_bench
	$(BUILD)/bin/entity_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/pass_bench
	$(BUILD)/bin/physics_bench
	$(BUILD)/bin/character_bench
	$(BUILD)/bin/ui_bench
	$(BUILD)/bin/anim_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/world_mesh_bench
	$(BUILD)/bin/combat_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/room_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/television_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/ntsc_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/busy_room_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/game_frame_bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/bin/startup_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
