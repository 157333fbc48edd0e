# Lists the commands of the public headers for the sweep of hostile callers: each command number that a header
# defines, with the devices that the header's first comment names. It is made at each build, so that no command
# number is typed twice.
#
#     awk -f tests/sweep/commands.awk include/zel/*.h >commands.h

FNR == 1 {
    header = FILENAME
    sub(/.*\//, "", header)
    devices = ""
    inFirstComment = 1
}

inFirstComment {
    line = $0
    while (match(line, /\/dev\/[A-Za-z0-9_]+/)) {
        devices = devices (devices == "" ? "" : " ") substr(line, RSTART + 5, RLENGTH - 5)
        line = substr(line, RSTART + RLENGTH)
    }
    if ($0 ~ /\*\//)
        inFirstComment = 0
}

# "#define NAME VALUE", where NAME takes no arguments and VALUE makes a command number.
/^#define ZEL_[A-Za-z0-9_]+[ \t]+ZEL_[A-Z_]*(IOCTL|COMMAND)/ {
    if (!(header in included))
        includes[++headerCount] = header
    included[header] = 1
    entries[++entryCount] = sprintf("    {\"%s\", \"%s\", \"%s\", %s},", header, devices, $2, $2)
}

# "#define NAME(number) VALUE": a family of commands that differ in their low byte.
/^#define ZEL_[A-Za-z0-9_]+\(number\)[ \t]+ZEL_IOCTL/ {
    name = $2
    sub(/\(.*/, "", name)
    if (!(header in included))
        includes[++headerCount] = header
    included[header] = 1
    entries[++entryCount] = sprintf("    {\"%s\", \"%s\", \"%s\", %s(0), true},", header, devices, name, name)
}

END {
    print "// Made by tests/sweep/commands.awk from include/zel/*.h."
    print "#pragma once"
    print ""
    for (i = 1; i <= headerCount; ++i)
        printf "#include <zel/%s>\n", includes[i]
    print ""
    print "#include \"tests/sweep/header_command.h\""
    print ""
    print "namespace sweep {"
    print ""
    print "inline constexpr HeaderCommand kHeaderCommands[] = {"
    for (i = 1; i <= entryCount; ++i)
        print entries[i]
    print "};"
    print ""
    print "}  // namespace sweep"
}
