#include "app/services/data-at-stake.h"

#include "app/services/dataman.h"
#include "orvex.h"

#include <string>

namespace {

const struct {
    const char *file;  // in the program directory
    const char *what;  // what it holds, in the message
} kAtStake[] = {
    {"missions.xml", "campaign data"},
    {"shop.xml", "shop data"},
};

}  // namespace

bool ProgramDataAtStakeWhole()
{
    for (const auto &data : kAtStake) {
        // The program directory's file (the search paths are not all in place yet); the
        // game reads it again, through them, when it needs it.
        const std::string name = std::string("res://") + data.file;
        DMDatabase *db = dman().GetDatabase(name.c_str());
        const std::string why = db->Damage();
        dman().ReleaseDatabase(db);
        if (why.empty())
            continue;
        const std::string request = name + "\t" + data.what + "\t" + why;
        ov->OV_CallExtension("CannotStart", request.c_str());
        return false;
    }
    return true;
}
