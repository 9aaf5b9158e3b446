#include "sessionbus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

bool SessionBus::wouldAutolaunch(const char* address, const char* runtimeFolder) {
    if (address != nullptr && *address != '\0')
        return false;
    // libdbus takes the user bus only when the entry itself (a link is not followed) is a socket
    // that belongs to the user; anything else there it passes over and autolaunches.
    if (runtimeFolder == nullptr)
        return true;
    const std::string bus = std::string(runtimeFolder) + "/bus";
    struct stat status;
    return lstat(bus.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
           status.st_uid != getuid();
}

void SessionBus::preventAutolaunch() {
    if (wouldAutolaunch(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR")))
        setenv("DBUS_SESSION_BUS_ADDRESS", noBus, 1);
}
