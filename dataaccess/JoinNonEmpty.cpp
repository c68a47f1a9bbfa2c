/*
 * Joins two optional texts so the separator appears only between two non-empty parts, as phone
 * extensions need.
 */
#include "JoinNonEmpty.h"

XString JoinNonEmpty(XString first, XString second, XString separator) {
    if (first.Length() == 0) return second;
    if (second.Length() == 0) return first;
    return first + separator + second;
}

XString FormatPhoneWithExtension(const XString& number, const XString& extension) {
    return JoinNonEmpty(number, extension, " x");
}
