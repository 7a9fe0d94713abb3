// The two transform entry points of the processing thread: the current frame of the
// process-wide frame state, from InputFrameBuffer into OutputFrameBuffer. The processing
// thread sets SdkInputImage.format (5 for NV12, 6 otherwise) before it calls one.
#pragma once

#include "engine/sdk/koexpvima.h"
#include "engine/transform/frame_transform.h"

extern KoExpVimaImage SdkInputImage;
extern KoExpVimaImage SdkOutputImage;

engine::TransformResult TransformImage_KOSDK_Effect_Resize();
engine::TransformResult TransformImage_KOSDK_Effect_NoResize();
