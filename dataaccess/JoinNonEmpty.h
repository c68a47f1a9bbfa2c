// Joining two optional texts: the phone number with its extension of the contact
// phone data sets, and the like.
#pragma once

#include "XString.h"

// second when first is empty, first when second is empty, otherwise first,
// separator and second; two empty texts give empty text.
XString JoinNonEmpty(XString first, XString second, XString separator);

// number + " x" + extension, or whichever of the two is not empty.
XString FormatPhoneWithExtension(const XString& number, const XString& extension);
