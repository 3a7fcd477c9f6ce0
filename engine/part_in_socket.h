#pragma once
#include <string>

#include "engine/programmer.h"

// Checks that the programmer answers, then identifies the part in the socket with its option
// bits and sizes the buffer to it, as the station's Identify button does. Empty when the part
// was identified, else why not.
std::string IdentifyPartInSocket(Programmer& programmer);
