// Program files refused at their load, waiting to be told (see refused-files.h).
#include "core/refused-files.h"

#include <string.h>

#include <deque>
#include <mutex>
#include <set>

namespace {

std::mutex s_refused_lock;
std::deque<std::string> s_refused_waiting;
std::set<std::string> s_refused_told;  // each file once a run

}  // namespace

void OVI_TellRefusedFile(const char *what, const char *name, const char *why)
{
    if (!what || !name || strncmp(name, "user://", 7) == 0 || strncmp(name, "http://", 7) == 0)
        return;
    std::lock_guard<std::mutex> lock(s_refused_lock);
    if (!s_refused_told.insert(name).second)
        return;
    s_refused_waiting.push_back(std::string("its ") + what + ", " + name + ", cannot be read: " +
                                (why && *why ? why : "it does not decode"));
}

std::string OVI_TakeRefusedFile()
{
    std::lock_guard<std::mutex> lock(s_refused_lock);
    if (s_refused_waiting.empty())
        return "";
    std::string text = s_refused_waiting.front();
    s_refused_waiting.pop_front();
    return text;
}
