// The server interface's values as they travel: each type of the data layer
// (Variant, params, column descriptions, packets, deltas, apply results) to
// its message and back, without loss (dates stay dates, empty stays empty).
#pragma once

#include "data/Packet.h"
#include "data/Params.h"
#include "remote/appserver.pb.h"
#include "rt/Variant.h"

namespace remote {

void ToWire(const rt::Variant& value, zn::remote::Value& wire);
rt::Variant FromWire(const zn::remote::Value& wire);

void ToWire(const data::TParams& params,
            google::protobuf::RepeatedPtrField<zn::remote::Param>& wire);
data::TParams FromWire(const google::protobuf::RepeatedPtrField<zn::remote::Param>& wire);

void ToWire(const data::TColumnDesc& column, zn::remote::Column& wire);
data::TColumnDesc FromWire(const zn::remote::Column& wire);

// The request of an apply: the delta and the provider's limits.
void ToWire(const data::TDelta& delta, zn::remote::ApplyRequest& wire);
data::TDelta DeltaFromWire(const zn::remote::ApplyRequest& wire);

void ToWire(const data::TApplyResult& result, zn::remote::ApplyReply& wire);
data::TApplyResult FromWire(const zn::remote::ApplyReply& wire);

}  // namespace remote
