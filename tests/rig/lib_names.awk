# Lists the names that lib/'s headers give at the top of namespace zel: its classes and structs, and the functions
# that they declare or define there. A stack frame whose function's name starts with one of them is a shared helper,
# and the function that called it is the site of the call. A source file's own helpers are left out, as a driver's
# function may have the same name. With `-v list=NAME` it lists the functions that other headers declare, such as
# core/linux's wrappers of the kernel's calls, under that name instead.
#
#     awk -f tests/rig/lib_names.awk lib/*.h >lib_names.h
#     awk -v list=kLinuxWrappers -f tests/rig/lib_names.awk core/linux/*.h >linux_names.h

BEGIN {
    print "// Made by tests/rig/lib_names.awk from the driver's headers."
    print "#pragma once"
    print ""
    print "#include <string_view>"
    print ""
    print "namespace rig::generated {"
    print ""
    onlyFunctions = list != ""
    if (!onlyFunctions) {
        list = "kLibNames"
    }
    print "constexpr std::string_view " list "[]{"
}

# Only lines at the top level of a file: the project indents nothing inside a namespace.
# A C function may return a struct: "struct input_dev *ZEL_inputAllocate(...)" names the function.
/^(class|struct) / && !/\(/ {
    if (onlyFunctions) {
        next
    }
    line = $0
    sub(/^(class|struct) (\[\[[a-z_]+\]\] )?/, "", line)
    if (match(line, /^[A-Za-z_][A-Za-z0-9_]*/)) {
        names[substr(line, 1, RLENGTH)] = 1
    }
    next
}

/^(\[\[[a-z_]+\]\] )?[A-Za-z_]/ {
    line = $0
    sub(/^\[\[[a-z_]+\]\] /, "", line)
    if (line ~ /^(namespace|using|static_assert|template|enum|return|constinit|extern|typedef|#)/) {
        next
    }
    if (!match(line, /[A-Za-z_][A-Za-z0-9_:]*\(/)) {
        next
    }
    name = substr(line, RSTART, RLENGTH - 1)
    sub(/::.*/, "", name)
    if (name !~ /^(operator|decltype|alignof|sizeof)$/) {
        names[name] = 1
    }
}

END {
    count = 0
    for (name in names) {
        sorted[++count] = name
    }
    # A plain insertion sort, so that the list is the same on every awk.
    for (i = 2; i <= count; i++) {
        for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
            swap = sorted[j]
            sorted[j] = sorted[j - 1]
            sorted[j - 1] = swap
        }
    }
    for (i = 1; i <= count; i++) {
        print "    \"" sorted[i] "\","
    }
    print "};"
    print ""
    print "}  // namespace rig::generated"
}
