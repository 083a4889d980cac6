/*
 * Parses a resource description as XML and checks each entry of every "resources" element against
 * the files of a pack, returning one UTF-8 line per problem. Tag and attribute names are compared
 * without case, and pack names through PackKey. GBK names are converted to UTF-8 only for the
 * messages. Texture and animation bytes go to the optional decoders in the DescriptionCheck, while
 * effects and streams are only looked up in the pack.
 */
#include "engine/tools/restool/description_check.h"

#include "platform/text/code_page.h"

#include <tinyxml.h>

#include <map>
#include <set>
#include <strings.h>

namespace restool {

namespace {

// A null on either side counts as no match.
bool SameTag(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

// Attributes are matched without regard to case, as the engine's reader does.
const char* Attribute(const TiXmlElement* element, const char* name) {
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (SameTag(a->Name(), name)) {
            return a->Value();
        }
    }
    return nullptr;
}

// Qualified names are built as space + "." + resname, so a dot in either part would blur where one
// ends.
bool HasIllegalNameCharacter(const std::string& name) {
    return name.find_first_of("\\/.") != std::string::npos;
}

std::string Shown(const std::string& gbk) {
    return platform::GbkToUtf8(gbk);
}

} // namespace

std::vector<std::string> CheckDescription(const std::string& description_xml,
                                          const std::vector<PackFile>& pack,
                                          const DescriptionCheck& check) {
    std::vector<std::string> problems;
    TiXmlDocument document;
    // TIXML_ENCODING_LEGACY leaves the bytes as they are, so names stay in GBK and can be keyed
    // against the pack's GBK names.
    document.Parse(description_xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        problems.push_back(std::string("description does not parse: ") + document.ErrorDesc());
        return problems;
    }
    const TiXmlElement* first = document.FirstChildElement();
    if (!first || !SameTag(first->Value(), "resources")) {
        problems.push_back("the first element of the description is not \"resources\"");
        return problems;
    }
    // When two pack files share a key, emplace keeps the first.
    std::map<std::string, const PackFile*> by_key;
    for (const PackFile& file : pack) {
        by_key.emplace(PackKey(file.name), &file);
    }
    // The position in kKinds is the kind index: 0 (texture) and 1 (animation) are the only kinds
    // with decoders. seen holds one set per kind, so a name may repeat across kinds but not within
    // one.
    static const char* const kKinds[] = {"texture", "animation", "effect", "stream"};
    std::set<std::string> seen[4];
    // Only the first element must be "resources"; later siblings with another tag are skipped
    // without a problem.
    for (const TiXmlElement* resources = first; resources;
         resources = resources->NextSiblingElement()) {
        if (!SameTag(resources->Value(), "resources")) {
            continue;
        }
        const char* space_attr = Attribute(resources, "name");
        // A missing or empty name falls back to the PUBLIC space.
        const std::string space = space_attr && *space_attr ? space_attr : "PUBLIC";
        if (HasIllegalNameCharacter(space)) {
            problems.push_back("name space \"" + Shown(space) + "\" contains '\\', '/' or '.'");
            continue;
        }
        // There is one pass over the children per kind, so problems come out grouped in kKinds
        // order rather than in document order.
        for (int kind = 0; kind < 4; ++kind) {
            for (const TiXmlElement* item = resources->FirstChildElement(); item;
                 item = item->NextSiblingElement()) {
                if (!SameTag(item->Value(), kKinds[kind])) {
                    continue;
                }
                const char* file_attr = Attribute(item, "filename");
                const char* res_attr = Attribute(item, "resname");
                const std::string where = std::string(kKinds[kind]) + " in " + Shown(space);
                if (!file_attr || !*file_attr || !res_attr || !*res_attr) {
                    problems.push_back(where + ": an entry lacks \"filename\" or \"resname\"" +
                                       " (the engine skips the rest of this kind)");
                    // The break skips this kind's later entries, but other kinds in the same
                    // element are still checked.
                    break;
                }
                const std::string file = file_attr;
                const std::string resname = res_attr;
                const std::string qualified = space + "." + resname;
                if (HasIllegalNameCharacter(resname)) {
                    problems.push_back(where + ": name \"" + Shown(resname) +
                                       "\" contains '\\', '/' or '.'");
                    continue;
                }
                // A duplicate is reported and still checked against the pack. For example, two
                // textures "ui" in the default space give "PUBLIC.ui" twice.
                if (!seen[kind].insert(qualified).second) {
                    problems.push_back(where + ": duplicate name \"" + Shown(qualified) + "\"");
                }
                auto found = by_key.find(PackKey(file));
                if (found == by_key.end()) {
                    problems.push_back(where + ": \"" + Shown(qualified) + "\" names file \"" +
                                       Shown(file) + "\", which is not in the pack");
                    continue;
                }
                std::string error;
                if (kind == 0 && check.decode_texture) {
                    error = check.decode_texture(found->second->data);
                } else if (kind == 1 && check.decode_animation) {
                    error = check.decode_animation(qualified, found->second->data);
                }
                if (!error.empty()) {
                    problems.push_back(where + ": \"" + Shown(qualified) + "\" (" + Shown(file) +
                                       ") does not decode: " + error);
                }
            }
        }
    }
    return problems;
}

} // namespace restool
