/*
 * Maps the alternative a TVariant holds to its type code, and provides array bounds and element
 * access built on TryGet<Array>.
 */
#include "platform/variant.h"

#include "platform/exceptions.h"

namespace zeb {

namespace {

// Type codes in the order of the alternatives of TVariant::Storage.
constexpr TVarType kVarTypeOfAlternative[] = {
    varEmpty,    varNull, varShortInt, varSmallint, varInteger, varInt64,
    varByte,     varWord, varLongWord, varUInt64,   varSingle,  varDouble,
    varCurrency, varDate, varBoolean,  varString,   varArray};
// The table is indexed by alternative position, so its order must match Storage; a length mismatch
// fails to compile.
static_assert(std::size(kVarTypeOfAlternative) == std::variant_size_v<TVariant::Storage>);

}  // namespace

TVarType TVariant::VarType() const {
  return kVarTypeOfAlternative[FValue.index()];
}

int TVariant::LowBound() const {
  const Array* array = TryGet<Array>();
  return array ? array->Low : 0;
}

int TVariant::HighBound() const {
  const Array* array = TryGet<Array>();
  // An array with Low 5 and no elements has HighBound 4; a scalar reports -1.
  return array ? array->Low + static_cast<int>(array->Elements.size()) - 1 : -1;
}

const TVariant& TVariant::Element(int i) const {
  const Array* array = TryGet<Array>();
  if (array == nullptr || i < array->Low || i > HighBound())
    throw EListError("Variant array index out of bounds (" + std::to_string(i) + ")");
  // The index is shifted by Low: with Low 1, Element(1) is Elements[0].
  return array->Elements[static_cast<size_t>(i - array->Low)];
}

}  // namespace zeb
