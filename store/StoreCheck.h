// The store's invariant checker, for tests and fuzz targets.
#pragma once

#include <string>

class TextStore;

// Empty when the store is consistent, else a description of the first fault found.
std::string CheckStore(const TextStore& store);
