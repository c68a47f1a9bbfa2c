/*
 * Stores copies of one setting's element, attribute and value; the getters return further copies
 * by value.
 */
#include "SchoolConfigSetting.h"

SchoolConfigSetting::SchoolConfigSetting(const XString& element, const XString& attribute,
                                         const XString& value)
    : element_(element), attribute_(attribute), value_(value) {}

SchoolConfigSetting::~SchoolConfigSetting() = default;
