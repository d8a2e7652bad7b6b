// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/version.h"
#include "text/number_text.h"

#include <cstdio>

int main() {
    std::printf("%.*s %s\n", static_cast<int>(corvanel::Version.size()), corvanel::Version.data(),
                corvanel::IntText(corvanel::FieldInt("$1F", 0)).c_str());
    return 0;
}
