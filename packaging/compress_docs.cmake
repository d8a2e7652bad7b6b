# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Run by CPack on its staging tree before it packs it: Debian wants man pages
# and the changelog compressed, with no timestamp in the gzip header.
file(GLOB_RECURSE corvanelDocs
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog)
foreach(doc IN LISTS corvanelDocs)
    if(NOT doc MATCHES "\\.gz$" AND NOT IS_SYMLINK ${doc})
        execute_process(COMMAND gzip -9nf ${doc} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
