/*
 * Keeps the process's open registry handles. The predefined roots are recognised by their handle
 * value and never stored, while open hands out a fresh number for each KeyAddress, kept in a map
 * under a mutex. find returns a copy of the address, so callers never hold a reference into the
 * map, and closing a root always succeeds.
 */
#include "settings/handletable.h"

namespace registrystore {

const PredefinedRoot* findPredefinedRoot(HKEY handle) {
    for (const PredefinedRoot& root : kPredefinedRoots) {
        if (root.handle == handle)
            return &root;
    }
    return nullptr;
}

KeyAddress KeyAddress::below(const std::vector<std::string>& subPath, REGSAM subAccess) const {
    // The child keeps its parent's pin, so a handle opened below a deleted parent still finds it
    // deleted: a parent {a} pinned at depth 1 gives a child {a,b} that still checks the row at
    // depth 1.
    KeyAddress child{root, path, subAccess, pinned, pinnedDepth};
    child.path.insert(child.path.end(), subPath.begin(), subPath.end());
    return child;
}

KeyAddress KeyAddress::pinnedTo(KeyId id) const {
    KeyAddress key = *this;
    // pinnedDepth is the key's own depth, where its row must still equal pinned; a root has no
    // row, so it pins 0.
    key.pinned = isRoot() ? 0 : id;
    key.pinnedDepth = path.size();
    return key;
}

HKEY HandleTable::open(KeyAddress key) {
    const std::lock_guard lock(m_mutex);
    // Numbers are never reused, so a closed handle stays invalid; they step by four, as Windows
    // hands them out, far below the predefined roots.
    m_last += 4;
    m_keys.emplace(m_last, std::move(key));
    return reinterpret_cast<HKEY>(m_last);
}

std::optional<KeyAddress> HandleTable::find(HKEY handle) const {
    if (const PredefinedRoot* root = findPredefinedRoot(handle))
        return KeyAddress{root->id, {}, KEY_ALL_ACCESS};
    const std::lock_guard lock(m_mutex);
    const auto found = m_keys.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_keys.end())
        return std::nullopt;
    return found->second;
}

bool HandleTable::close(HKEY handle) {
    if (findPredefinedRoot(handle))
        return true;
    const std::lock_guard lock(m_mutex);
    return m_keys.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1;
}

HandleTable& handles() {
    static HandleTable table;
    return table;
}

} // namespace registrystore
