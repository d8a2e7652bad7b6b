# SPDX-License-Identifier: GPL-3.0-or-later
# lupdate writes the .ts afresh, without its licence line: put it back after
# the XML declaration. Usage: cmake -DTS_FILE=<file.ts> -P keep_licence_line.cmake
set(line "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->")
file(READ "${TS_FILE}" text)
string(FIND "${text}" "${line}" found)
if(found EQUAL -1)
    string(FIND "${text}" "\n" declarationEnd)
    math(EXPR rest "${declarationEnd} + 1")
    string(SUBSTRING "${text}" 0 ${rest} declaration)
    string(SUBSTRING "${text}" ${rest} -1 body)
    file(WRITE "${TS_FILE}" "${declaration}${line}\n${body}")
endif()
