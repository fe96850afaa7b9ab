#pragma once
#include <string>

#include "VornelUtils/Status.h"

// "the file cannot be opened (0x8001000B)": a status in words and as a code, for messages.
std::string StatusWords(Status status);
