// velcora_demoreader LINK: the demo's card reader. It makes a pseudo-terminal
// pair and points LINK at its serial side, so that the workstation's reader
// port ([Считыватель] "Порт") opens as a real port would; no card is ever
// presented on it, codes are typed by hand. The line "reader PATH" on
// standard error tells that the port is there; the program holds it until
// it is ended (SIGTERM or SIGINT), then removes LINK.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pty.h>
#include <unistd.h>

namespace
{

volatile std::sig_atomic_t ended = 0;

void end(int)
{
    ended = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velcora_demoreader LINK\n");
        return 2;
    }
    const char* link = argv[1];
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    ::unlink(link);
    if (::symlink(name, link) != 0) {
        std::fprintf(stderr, "cannot link %s: %s\n", link, std::strerror(errno));
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = end;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The signals wait blocked until sigsuspend takes them: none is lost
    // between the test and the wait.
    sigset_t endSignals;
    sigset_t waiting;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &endSignals, &waiting);
    std::fprintf(stderr, "reader %s\n", name);
    std::fflush(stderr);
    while (!ended)
        sigsuspend(&waiting);
    ::unlink(link);
    ::close(slave);
    ::close(master);
    return 0;
}
