/*
 * Joins a status's words with its code, written as eight upper-case hex digits.
 */
#include "VornelUtils/StatusWords.h"

#include <cstdio>

#include "VornelUtils/StatusText.h"

std::string StatusWords(Status status)
{
    char code[16];
    // Zero-padded, so a status of 0xB prints as 0000000B.
    std::snprintf(code, sizeof(code), "%08X", static_cast<unsigned>(status));
    return std::string(StatusText(status)) + " (0x" + code + ")";
}
