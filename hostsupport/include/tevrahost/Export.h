#pragma once

// What libtevrahostsupport.so exports: it is built with hidden visibility, and
// only what carries TEVRA_HOST_EXPORT is its interface.

#define TEVRA_HOST_EXPORT __attribute__((visibility("default")))
