# The compiling and linking behind the Makefile's commands, once the set-up is done and the kernel is built.
#
#   KERNEL     the kernel tree
#   OBJECTS    the folder for the modules built against it
#   BUILD      the folder whose guest/ takes the board's programs, which suit every kernel

MAKEFLAGS += --no-print-directory --no-builtin-rules
.DELETE_ON_ERROR:
.PHONY: modules chosen FORCE

quiet := $(if $(V),,@)
say = $(if $(V),,@echo '  $(1) $@')
# $(call record,TEXT) keeps the text in the target, whose time then tells when the text last changed.
record = @mkdir -p $(@D) && echo '$(1)' | cmp -s - $@ || echo '$(1)' >$@

ifneq ($(shell command -v ccache),)
export CC_WRAPPER := $(CURDIR)/scripts/cached-cc
export CCACHE_DIR ?= $(ZEL_CACHE)/ccache
endif

# ---- The kernel modules

kbuild = $(MAKE) -C $(KERNEL) M=$(abspath $(OBJECTS)) $(if $(V),V=$(V))

modules: $(OBJECTS)/Kbuild
	+$(quiet)$(kbuild) modules
	$(quiet)scripts/check-modules $(KERNEL) $(OBJECTS)

# Kbuild puts objects where it finds this file. Those that were made for another kernel are of no use.
$(OBJECTS)/Kbuild: FORCE
	@text=$$(printf '%s\n' '# For $(KERNEL)' 'src := $(CURDIR)' 'include $$(src)/Kbuild'); \
	    [ "$$text" = "$$(cat $@ 2>/dev/null)" ] || { rm -rf $(@D) && mkdir -p $(@D) && echo "$$text" >$@; }

# ---- The board's programs

guest := $(BUILD)/guest
guest_cxx := $(CROSS_COMPILE)g++ -std=gnu++20 -mcpu=cortex-a15 -pthread -Wno-psabi

# What tests/*/modules/ holds goes into the kernel, by the Kbuild file.
sources := $(filter-out $(SKIP),$(sort $(shell find tests -name '*.cpp' -not -path '*/modules/*')))
shared := $(filter-out tests/rig/main.cpp,$(filter $(wildcard tests/rig/*.cpp) tests/chips/%,$(sources)))
demo := $(filter tests/demo/%,$(sources))
fittings := $(filter-out tests/demo/main.cpp,$(demo))  # the default board, which the sweeps and the bench use too
bench := $(filter tests/bench/%,$(sources))
suite := $(filter-out $(shared) $(demo) $(bench),$(sources))
objects_of = $(patsubst %.cpp,$(guest)/%.o,$(1))

# GoogleTest is compiled once for all checkouts, and so are its headers.
gtest_source := /usr/src/googletest
gtest := $(ZEL_CACHE)/googletest-$(shell { echo '$(guest_cxx)'; cat scripts/googletest; \
             dpkg-query -W googletest 'g++-*-arm-linux-gnueabi'; } 2>/dev/null | sha256sum | cut -c1-12)

$(gtest)/libgoogletest.a:
	@scripts/googletest $(gtest_source) $(gtest) $(guest_cxx)

guest_flags := -I. -Iinclude -Iplatform/include -isystem $(gtest_source)/googletest/include \
               -isystem $(gtest_source)/googlemock/include -Wall -Wextra -Werror -Wno-missing-field-initializers

# Tests are many and each runs once, so they are built for a quick compile. The rig and the models do the running.
tuning := -O1
$(call objects_of,$(suite)): tuning := -O0 -include $(gtest)/precompiled.h -fpch-preprocess

$(guest)/%.o: export CCACHE_SLOPPINESS := pch_defines,time_macros
$(guest)/%.o: export CCACHE_PCH_EXTSUM := 1
$(guest)/%.o: %.cpp scripts/build.mk $(gtest)/libgoogletest.a
	$(call say,CXX    )
	@mkdir -p $(@D)
	$(quiet)$(if $(CC_WRAPPER),ccache) $(guest_cxx) $(guest_flags) $(tuning) -MMD -MP -c -o $@ $<

-include $(patsubst %.cpp,$(guest)/%.d,$(sources))

# The sweep of hostile callers takes its command numbers from the public headers, by a list made here.
sweep_commands := $(guest)/tests/sweep/commands.h
$(sweep_commands): tests/sweep/commands.awk $(wildcard include/zel/*.h)
	$(call say,GEN    )
	@mkdir -p $(@D)
	$(quiet)awk -f $< $(filter %.h,$^) >$@
$(call objects_of,$(filter tests/sweep/%,$(sources))): $(sweep_commands)
$(call objects_of,$(filter tests/sweep/%,$(sources))): guest_flags += -I$(guest)
# The rig tells lib/'s shared helpers from their callers on a stack by the names that lib/ gives, listed here.
rig_lib_names := $(guest)/tests/rig/lib_names.h
$(rig_lib_names): tests/rig/lib_names.awk $(wildcard lib/*.h)
	$(call say,GEN    )
	@mkdir -p $(@D)
	$(quiet)awk -f $< $(filter-out %.awk,$^) >$@
$(guest)/tests/rig/failed_site.o: $(rig_lib_names)
$(guest)/tests/rig/failed_site.o: guest_flags += -I$(guest)
# The failed-start sweep judges a failure of the kernel's inside core/linux's wrappers of its calls, listed here.
rig_linux_names := $(guest)/tests/rig/linux_names.h
$(rig_linux_names): tests/rig/lib_names.awk $(wildcard core/linux/*.h)
	$(call say,GEN    )
	@mkdir -p $(@D)
	$(quiet)awk -v list=kLinuxWrappers -f $< $(filter-out %.awk,$^) >$@
$(guest)/tests/sweep/failed_call.o: $(rig_linux_names)
# The caller of the sweep is timed with the calls that it makes.
$(guest)/tests/sweep/callers.o: tuning := -O1

# GoogleTest can send results over a network, by a call that draws a warning in a static program. The board has none.
link_flags := -static -s -fuse-ld=gold -Wl,--defsym=getaddrinfo=abort

# $(call program,NAME,SOURCES). The shared objects go first, so the linker keeps their optimised templates.
define program
$(guest)/$(1).sources: FORCE
	$$(call record,$(shared) $(2))
$(guest)/$(1): $(call objects_of,$(shared) $(2)) $(gtest)/libgoogletest.a $(guest)/$(1).sources
	$$(call say,LINK   )
	$(quiet)$(guest_cxx) $(link_flags) -o $$@ $$(filter %.o %.a,$$^)
endef

# The test of classes that did not start, and the callers that it takes, go with any folder's tests that instantiate it.
unstarted := tests/sweep/callers.cpp tests/sweep/not_started.cpp
$(eval $(call program,zel-tests,$(fittings) $(filter tests/rig/main.cpp $(unstarted) $(or $(TESTS),%),$(suite))))
$(eval $(call program,zel-demo,$(demo)))
$(eval $(call program,zel-bench,$(fittings) tests/rig/main.cpp $(bench)))

# ---- Single objects, for OBJ=

chosen_objects := $(addsuffix .o,$(basename $(OBJ)))
chosen_for_guest := $(filter $(sources:.cpp=.o),$(chosen_objects))
chosen_for_kernel := $(filter-out $(chosen_for_guest),$(chosen_objects))

chosen: $(addprefix $(guest)/,$(chosen_for_guest)) $(OBJECTS)/Kbuild
	+$(quiet)$(if $(chosen_for_kernel),$(kbuild) $(chosen_for_kernel),:)
