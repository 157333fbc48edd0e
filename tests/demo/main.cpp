// zel-demo [--board=PRODUCT] COMMAND...: loads the driver on the default board, or without a peripherals.bin on the
// compiled board of a product, and keeps the chip models alive while the command runs.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tests/demo/compiled_boards.h"
#include "tests/demo/demo.h"

namespace {

constexpr int kKilledBase = 128;  // as a shell reports a command that a signal ended

int run(char **command)
{
    // The keyboard's signals are for the command. A handler, unlike SIG_IGN, is not handed down to it.
    for (const int number : {SIGINT, SIGQUIT, SIGTSTP}) {
        std::signal(number, [](int) {});
    }
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, command[0], nullptr, nullptr, command, environ); error != 0) {
        throw std::system_error(error, std::generic_category(), command[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBase + WTERMSIG(status);
}

}  // namespace

int main(int argc, char **argv)
try {
    constexpr std::string_view kBoardOption = "--board=";
    char **command = argv + 1;
    const bool compiled = argc > 1 && std::string_view(argv[1]).starts_with(kBoardOption);
    if (compiled) {
        ++command;
    }
    if (*command == nullptr) {
        throw std::invalid_argument("usage: zel-demo [--board=PRODUCT] COMMAND [ARGUMENT...]");
    }
    rig::Board board;
    if (compiled) {
        demo::fitCompiledBoard(board, std::string_view(argv[1]).substr(kBoardOption.size()));
    } else {
        demo::fit(board);
    }
    board.load();
    const int status = run(command);
    // The models end with this program, so the driver goes first: left loaded, it would go on asking chips that are
    // no longer there, and its bus would fail.
    if (const int error = board.tryUnload(); error != 0) {
        std::cerr << "zel-demo: the driver stays loaded: " << std::strerror(-error) << '\n';
        return status == 0 ? EXIT_FAILURE : status;
    }
    return status;
} catch (const std::exception &error) {
    std::cerr << "zel-demo: " << error.what() << '\n';
    return EXIT_FAILURE;
}
