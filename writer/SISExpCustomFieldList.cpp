/*
 * Owns the custom fields in insertion order, plus a sorted vector of name copies. AddUnique checks
 * that vector with a binary search before adding, and WriteFields writes the fields in list order.
 */
#include "SISExpCustomFieldList.h"

#include "SISExpCustomField.h"
#include "VirtualObjects.h"

SISExpCustomFieldList::SISExpCustomFieldList() : XVector<SISExpCustomField>(20), names_(20, XString::CompareStrings) {}

SISExpCustomFieldList::~SISExpCustomFieldList() {
    // Both vectors hold owned pointers: the fields and the separately allocated name copies.
    DeleteVirtualObjects<SISExpCustomField>(this);
    DeleteVirtualObjects(&names_);
}

SISExpCustomField* SISExpCustomFieldList::AddUnique(const XString& name, const XString& title,
                                                    const XString& type, const XString& fourth) {
    // A duplicate name returns null and leaves both vectors unchanged.
    if (names_.BinarySearch(&name) != nullptr) return nullptr;
    // The name copy goes in before the field, so the next lookup sees it.
    names_.Insert(new XString(name));
    auto* field = new SISExpCustomField(name, title, type, fourth);
    Append(field);
    return field;
}

void SISExpCustomFieldList::WriteFields(XFile* file) {
    for (uint32_t i = 0; i < Count(); ++i) At(i)->WriteLine(file);
}
