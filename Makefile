# A thin layer over the CMake presets. Each target first installs the Debian packages it lacks.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 1200
SOAK_CALLS ?= 1000000
SOAK_ROUNDS ?= 500

NEED := scripts/need-packages cmake ninja-build g++ asn1c
CLANG := clang-19 libclang-rt-19-dev lld-19 llvm-19
GTEST := libgtest-dev libgmock-dev
SOURCES = $(shell find include src tests examples bench fuzz -name '*.[ch]' -o -name '*.cpp')

preset = cmake --preset $(1) --log-level=WARNING && cmake --build --preset $(1) -j $(JOBS)

.PHONY: build demo test windows check lint gcc installed format tsan fuzz soak bench clean

build:
	@$(NEED)
	$(call preset,release)

demo: build
	build/release/looped_call
	build/release/looped_call t1
	build/release/looped_call bri

test:
	@$(NEED) $(CLANG) $(GTEST) tshark
	$(call preset,asan)
	ctest --preset asan -j $(JOBS) -LE tshark

windows: export WINEPREFIX := $(CURDIR)/build/wine
windows: export WINEDEBUG := -all
windows:
	@$(NEED) g++-mingw-w64-x86-64-posix wine wine64
	$(call preset,windows)
	wine build/windows/looped_call.exe
	ctest --preset windows

check: lint gcc tsan installed
	$(MAKE) fuzz FUZZ_SECONDS=20

lint:
	@$(NEED) $(CLANG) $(GTEST) clang-format-19 clang-tidy-19
	@clang-format-19 --dry-run -Werror $(SOURCES)
	scripts/check-includes
	cmake --preset asan --log-level=WARNING
	find src -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy-19 -p build/asan --quiet

# The tests built with GCC as well, warnings being errors; they run under the other presets.
gcc:
	@$(NEED) $(GTEST)
	$(call preset,gcc)

installed: build
	@$(NEED) pkg-config
	scripts/check-install

format:
	@$(NEED) clang-format-19
	@clang-format-19 -i $(SOURCES)

tsan:
	@$(NEED) $(CLANG) $(GTEST) tshark
	$(call preset,tsan)
	ctest --preset tsan -j $(JOBS)

fuzz:
	@$(NEED) $(CLANG) xxd
	$(call preset,fuzz)
	scripts/run-fuzzers $(FUZZ_SECONDS)

soak:
	@$(NEED) $(CLANG) $(GTEST)
	$(call preset,soak)
	failed=0; for test in $$(build/soak/tests/stack_test --gtest_list_tests --gtest_filter='LongRun*' | \
	  awk '/^[^ ]/ {suite = $$1} /^ / {print suite $$1}'); do \
	  QVL_SOAK_CALLS=$(SOAK_CALLS) build/soak/tests/stack_test --gtest_filter=$$test || failed=1; done; \
	  test $$failed = 0
	$(call preset,tsan) --target stack_test
	for coupling in 0 1 2 3; do QVL_SOAK_ROUNDS=$(SOAK_ROUNDS) \
	  build/tsan/tests/stack_test --gtest_filter="*CarelessHost*/$$coupling" || exit; done

bench:
	@$(NEED) libbenchmark-dev valgrind
	$(call preset,bench)
	for program in build/bench/bench/*_bench; do $$program || exit; done

clean:
	rm -rf build
