/*
 * Each key constructor takes the next id and inserts the key into a set ordered by text. A second
 * key with a text already present still gets its own id but is not added. The Key namespace
 * defines every key through ParamKeyList.h.
 */
#include "ParamKey.h"

#include <set>

namespace {

struct ByName
{
    bool operator()(const ParamKey* a, const ParamKey* b) const { return a->name < b->name; }
};

// Function-local statics: created on first use, so before the first key whatever
// the initialisation order of translation units.
int& keyCounter()
{
    static int counter = 0;
    return counter;
}

std::set<const ParamKey*, ByName>& keyRegistry()
{
    static std::set<const ParamKey*, ByName> registry;
    return registry;
}

}  // namespace

ParamKey::ParamKey(const char* text)
    : name(QString::fromLatin1(text)), id(keyCounter()++)
{
    keyRegistry().insert(this);
}

bool operator==(const QString& text, const ParamKey& key) { return text == key.name; }
bool operator==(const ParamKey& key, const QString& text) { return text == key.name; }
bool operator!=(const QString& text, const ParamKey& key) { return text != key.name; }
bool operator!=(const ParamKey& key, const QString& text) { return text != key.name; }

int paramKeyRegistrySize() { return static_cast<int>(keyRegistry().size()); }

namespace Key {
// Each list entry expands here to one definition, so the keys are created in list order.
#define KORVATH_PARAM_KEY(ident, text) const ParamKey ident(text);
#include "ParamKeyList.h"
#undef KORVATH_PARAM_KEY
}
