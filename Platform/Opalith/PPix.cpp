/*
 * Reads the row distance through the handle's two pointer levels.
 */
#include "Opalith/PPix.h"

int32_t ppixGetRowbytes(PPixHand frame) {
    return (*frame)->rowBytes;
}
