/*
 * Stores typed values in a vector sorted by key, shared between copies until one of them is
 * written. Reads go through find, which does a binary search and checks the type, so a getter
 * reads just the union member its type names. Writes go through setPair, which first makes the
 * vector this object's own and then returns a blank pair for the setter to fill.
 */
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <algorithm>

namespace {

// A template because Pair is private to the class and cannot be named here; the member functions
// supply it.
template <typename PairType>
bool keyBefore(const PairType& pair, NameKeyType key)
{
    return pair.key < key;
}

} // namespace

// A negative count would become a huge size in the later reserve, so it is raised to 0.
NameKeyDictionary::NameKeyDictionary(int pairCount) : m_reserve(std::max(0, pairCount)) {}

void NameKeyDictionary::clear()
{
    // Other copies keep their pairs. m_reserve stays, so the next write reserves the same room
    // again.
    m_pairs.reset();
}

int NameKeyDictionary::getPairCount() const
{
    return m_pairs ? static_cast<int>(m_pairs->size()) : 0;
}

NameKeyType NameKeyDictionary::getNthKey(int index) const
{
    // Without pairs the count is 0, so the range test also keeps the null m_pairs from being
    // dereferenced.
    return (index >= 0 && index < getPairCount()) ? (*m_pairs)[index].key : NAMEKEY_INVALID;
}

NameKeyDictionary::DataType NameKeyDictionary::getNthType(int index) const
{
    return (index >= 0 && index < getPairCount()) ? (*m_pairs)[index].type : DICT_NONE;
}

const NameKeyDictionary::Pair* NameKeyDictionary::find(NameKeyType key, DataType type, bool* found) const
{
    const Pair* pair = nullptr;
    if (m_pairs) {
        const auto it = std::lower_bound(m_pairs->begin(), m_pairs->end(), key, keyBefore<Pair>);
        // lower_bound gives the first key not below the wanted one: among 3, 7, 9 a search for 5
        // stops at 7, hence the equality test. DICT_NONE accepts a pair of whatever type.
        if (it != m_pairs->end() && it->key == key && (type == DICT_NONE || it->type == type))
            pair = &*it;
    }
    if (found)
        *found = pair != nullptr;
    return pair;
}

NameKeyDictionary::DataType NameKeyDictionary::getType(NameKeyType key) const
{
    const Pair* pair = find(key, DICT_NONE, nullptr);
    return pair ? pair->type : DICT_NONE;
}

bool NameKeyDictionary::getBool(NameKeyType key, bool* found) const
{
    const Pair* pair = find(key, DICT_BOOL, found);
    return pair ? pair->boolValue : false;
}

int NameKeyDictionary::getInt(NameKeyType key, bool* found) const
{
    const Pair* pair = find(key, DICT_INT, found);
    return pair ? pair->intValue : 0;
}

float NameKeyDictionary::getReal(NameKeyType key, bool* found) const
{
    const Pair* pair = find(key, DICT_REAL, found);
    return pair ? pair->realValue : 0.0f;
}

AsciiString NameKeyDictionary::getAsciiString(NameKeyType key, bool* found) const
{
    const Pair* pair = find(key, DICT_ASCIISTRING, found);
    return pair ? pair->asciiValue : AsciiString();
}

UnicodeString NameKeyDictionary::getUnicodeString(NameKeyType key, bool* found) const
{
    const Pair* pair = find(key, DICT_UNICODESTRING, found);
    return pair ? pair->unicodeValue : UnicodeString();
}

NameKeyDictionary::Pair& NameKeyDictionary::setPair(NameKeyType key, DataType type)
{
    if (!m_pairs) {
        m_pairs = std::make_shared<Pairs>();
        m_pairs->reserve(static_cast<std::size_t>(m_reserve));
    } else if (m_pairs.use_count() > 1) {
        // The new vector is fully copied before the old reference is dropped, and iterators are
        // taken after this point so that they refer to the new one.
        m_pairs = std::make_shared<Pairs>(*m_pairs); // copy-on-write
    }
    auto it = std::lower_bound(m_pairs->begin(), m_pairs->end(), key, keyBefore<Pair>);
    // insert may reallocate, so its returned iterator replaces the old one. The reset that follows
    // matters for an existing key: a string replaced by an int must not linger.
    if (it == m_pairs->end() || it->key != key)
        it = m_pairs->insert(it, Pair{});
    *it = Pair{};
    it->key = key;
    it->type = type;
    // Valid until the next insertion or clear, so the setters assign through it at once.
    return *it;
}

void NameKeyDictionary::setBool(NameKeyType key, bool value)
{
    setPair(key, DICT_BOOL).boolValue = value;
}

void NameKeyDictionary::setInt(NameKeyType key, int value)
{
    setPair(key, DICT_INT).intValue = value;
}

void NameKeyDictionary::setReal(NameKeyType key, float value)
{
    setPair(key, DICT_REAL).realValue = value;
}

void NameKeyDictionary::setAsciiString(NameKeyType key, const AsciiString& value)
{
    setPair(key, DICT_ASCIISTRING).asciiValue = value;
}

void NameKeyDictionary::setUnicodeString(NameKeyType key, const UnicodeString& value)
{
    setPair(key, DICT_UNICODESTRING).unicodeValue = value;
}
