// Deleting the objects that an XVector of pointers owns.
#pragma once

#include "XVector.h"

// Deletes every non-null element (each class listed this way has a virtual
// destructor), in order, then empties the vector. A null vector is ignored.
// Unlike XVector::DeleteAll it does not stop at the first null element.
template <class T>
void DeleteVirtualObjects(XVector<T>* vector) {
    if (vector == nullptr) return;
    for (uint32_t i = 0; i < vector->Count(); ++i) delete vector->At(i);
    vector->RemoveAll();
}
