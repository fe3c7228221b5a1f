/*
 * Creates, copies and compares named values of four kinds, and keeps sets of them in two lists
 * plus a sequence of kinds. Add keeps lists and sequence in step, and InFileOrder relies on that
 * to merge the lists back into one order. Copying and comparing sets both go through that merged
 * order.
 */
#include "experiments/HZN_Descriptors.h"

namespace brennot {

std::string LimitText(std::string_view text, std::size_t limit)
{
    // The cut at the NUL comes before the length limit, so a zero-padded field loses its padding.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return std::string(text.substr(0, limit));
}

std::unique_ptr<HZN_BasicDescr> HZN_BasicDescr::Create(std::int32_t kind)
{
    switch (kind) {
    case kDescrInt: return std::make_unique<HZN_IntDescr>();
    case kDescrFloat: return std::make_unique<HZN_FloatDescr>();
    case kDescrText: return std::make_unique<HZN_StringDescr>();
    case kDescrComment: return std::make_unique<HZN_CommentDescr>();
    default: return nullptr;
    }
}

std::unique_ptr<HZN_BasicDescr> HZN_BasicDescr::Clone() const
{
    auto d = Create(type_);
    if (!d) return nullptr;
    d->SetName(name_);
    // The casts hold because Create chose the class from the same type_; with null ruled out,
    // default can only be a comment.
    switch (type_) {
    case kDescrInt: static_cast<HZN_IntDescr&>(*d).SetValue(GetIntValue()); break;
    case kDescrFloat: static_cast<HZN_FloatDescr&>(*d).SetValue(GetFloatValue()); break;
    case kDescrText: static_cast<HZN_StringDescr&>(*d).SetValue(GetTextValue()); break;
    default: static_cast<HZN_CommentDescr&>(*d).SetValue(GetTextValue()); break;
    }
    return d;
}

bool HZN_BasicDescr::Equals(const HZN_BasicDescr& o) const
{
    if (type_ != o.type_ || name_ != o.name_) return false;
    switch (type_) {
    case kDescrInt: return GetIntValue() == o.GetIntValue();
    case kDescrFloat: return GetFloatValue() == o.GetFloatValue();
    default: return GetTextValue() == o.GetTextValue();
    }
}

void DescriptorSet::Add(std::unique_ptr<HZN_BasicDescr> d)
{
    // A null, such as Create returns for an unknown kind, changes neither the lists nor types.
    if (!d) return;
    // The kind is recorded before the pointer is moved away.
    types.push_back(d->GetType());
    (d->GetType() == kDescrComment ? comments : values).push_back(std::move(d));
}

std::vector<const HZN_BasicDescr*> DescriptorSet::InFileOrder() const
{
    std::vector<const HZN_BasicDescr*> out;
    std::size_t v = 0, c = 0;
    // Types 0, 3, 1 give values[0], comments[0], values[1].
    for (std::int32_t t : types) {
        if (t == kDescrComment) {
            if (c < comments.size()) out.push_back(comments[c++].get());
        } else if (v < values.size()) {
            out.push_back(values[v++].get());
        }
    }
    return out;
}

void DescriptorSet::Clear()
{
    while (!values.empty()) values.pop_back();
    while (!comments.empty()) comments.pop_back();
    types.clear();
}

void DescriptorSet::CopyFrom(const DescriptorSet& other)
{
    Clear();
    for (const HZN_BasicDescr* d : other.InFileOrder()) Add(d->Clone());
}

bool DescriptorSet::Equals(const DescriptorSet& o) const
{
    // Order counts: kinds 0, 3 and 3, 0 differ even with equal entries.
    if (types != o.types) return false;
    const auto a = InFileOrder();
    const auto b = o.InFileOrder();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i]->Equals(*b[i])) return false;
    return true;
}

}  // namespace brennot
