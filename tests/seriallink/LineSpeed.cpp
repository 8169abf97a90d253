// termios2 needs the kernel's terminal definitions, which clash with <termios.h>.
#include "PseudoTerminal.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

DWORD ReadLineSpeed(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return 0;
    }
    return tio.c_ospeed;
}
