# zel.ko, its platform modules, and the emulated board that they are tested on.
#
#   make                 the modules, for the ordinary kernel; the driver is build/zel.ko
#   make run             a shell on the board, with the driver loaded; CMD='...' runs one command instead, and so
#                        do commands piped to it (if it fails, make names its status and itself exits with 2, as make
#                        always does); BOARD=Crovu boots that product's compiled board instead, without peripherals.bin
#   make test            the suite, on the checking kernel; FILTER='Rtc*' is a GoogleTest filter
#   make bench           the benchmarks, which count instructions on the ordinary kernel
#   make format, lint    lay the sources out, or check them; FILES='...' takes only some
#   make clean           removes build/; the kernels stay in $(ZEL_CACHE)
#
#   FLAVOUR=checking|ordinary    the board's other kernel
#   KDIR=, CROSS_COMPILE=        a built kernel tree of your own, and its toolchain
#   OBJ=board/rtc/zel_rtc.o      compile these files and no more
#   TESTS='tests/board/rtc%'     build only these test files into the suite (make patterns)
#   SKIP='optics/%'              leave these sources out of the build
#   JOBS=2                       compilers, and boards, at a time; one for each core by default
#   TIMEOUT=600                  seconds of processor time after which a test has hung; 120 by default
#   V=1                          show the commands, and all that the board prints

export ARCH ?= arm
export CROSS_COMPILE ?= arm-linux-gnueabi-
export ZEL_CACHE ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/zel
JOBS ?= $(shell nproc)
BUILD ?= build
MAKEFLAGS += --no-print-directory

FLAVOUR ?= ordinary
ifeq ($(origin FLAVOUR),file)
test: FLAVOUR := checking
endif
ifeq ($(filter checking ordinary,$(FLAVOUR)),)
$(error FLAVOUR is checking or ordinary)
endif

# The kernel to build for, and the folder that takes its objects. The first is known only after the set-up.
kernel = $(if $(KDIR),$(abspath $(KDIR)),$$(scripts/kernel path $(FLAVOUR)))
objects = $(BUILD)/$(if $(KDIR),for-$(notdir $(abspath $(KDIR))),$(FLAVOUR))

need_kernel = $(if $(KDIR),$(if $(wildcard $(KDIR)/Module.symvers),:,$(error $(KDIR) is not a built kernel tree)), \
                  scripts/setup build && scripts/kernel build $(FLAVOUR))

# $(call build,GOALS). Commands in one checkout take turns, by a lock on descriptor 9 that lasts for the recipe line.
build = mkdir -p $(BUILD) && exec 9>$(BUILD)/lock && flock 9 && \
            $(MAKE) -f scripts/build.mk -k -j$(JOBS) BUILD=$(BUILD) KERNEL=$(kernel) OBJECTS=$(objects) $(1)

# $(call board,PROGRAM,ACTION) builds all that goes on the board, and boots it.
define board
@{ scripts/setup board && $(need_kernel); } >&2
@$(call build,WITH_RIG=1 modules $(BUILD)/guest/$(1)) >&2 && \
    exec scripts/board --kernel $(kernel) --modules $(objects) --program $(BUILD)/guest/$(1) --lock 9 \
    $(if $(V),--verbose) $(if $(TIMEOUT),--timeout $(TIMEOUT)) $(2)
endef

# Settings reach scripts/build.mk by the environment, where they cannot override the kernel's own variables.
MAKEOVERRIDES :=

# These reach the board as they were typed: neither make nor a shell on the way may expand them.
unexport CMD FILTER BOARD
quote = '$(subst ','\'',$(value $(1)))'

.PHONY: all run test bench format lint clean
.NOTPARALLEL:

all:
ifdef OBJ
	@$(if $(filter tests/%,$(OBJ)),scripts/setup board)
	@$(need_kernel)
	@$(call build,WITH_RIG=1 chosen)
else
	@$(need_kernel)
	@$(call build,modules) && cp $(patsubst %,$(objects)/%.ko,zel joq vem yatrun) $(BUILD)/
endif

run:
	$(call board,zel-demo,run $(if $(value CMD),--command=$(call quote,CMD)) $(if $(BOARD),--board=$(call quote,BOARD)))

test:
	$(call board,zel-tests,test --jobs $(JOBS) $(if $(FILTER),--filter=$(call quote,FILTER)))

bench:
	$(call board,zel-bench,bench $(if $(FILTER),--filter=$(call quote,FILTER)))

format lint:
	@scripts/setup lint
	@scripts/lint $(if $(filter format,$@),--reformat) --jobs $(JOBS) $(FILES)

clean:
	rm -rf $(BUILD) compile_commands.json
