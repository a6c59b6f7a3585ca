// The game's pre-HUD pass, FXAA level: @LEVEL@. The television's picture
// (PreHUDPassBackbuffer: the filmed picture while the camera effects run,
// else the pre-HUD picture) through FXAA, with the bloom added
// (UpsampledBuffer, the small bloom picture in its rectangle BloomRect,
// read filtered, to the power BloomPower, times BloomScalar), dimmed by
// half the menu fade (PauseOpacity) and faded by FadeOut.
// PreHUDPassLinearBloom is the same at a bloom power of 1.
//
// Made by tools/make_fxaa_effects.py from content/effects/Ostrel_FXAA.fx,
// one file per level; the levels differ only in the preset below.

param texture PreHUDPassBackbuffer;
param texture UpsampledBuffer;
// (1 / screen width, 1 / screen height, 0, 0)
param float4 rcpFrame = {0.00078125, 0.00138889, 0.0, 0.0};
param bool bUseFXAA = true;
// 1 unless a fade to black is running.
param float FadeOut = 1.0;
param float PauseOpacity = 0.0;
param float BloomScalar = 0.25;
param float BloomPower = 1.0;
// Where the small picture lies in UpsampledBuffer: x, y, width and height
// as fractions of it. A border of copies of its edge texels lies around it,
// so reads within it need no bounds of their own.
param float4 BloomRect = {0, 0, 1, 1};

sampler2D PreHUDPassSampler
{
    Texture = PreHUDPassBackbuffer;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// Reads that fall on texel centres (the pixel's own texel and its eight
// neighbours) take the nearest texel: the same value as a filtered read
// there, for much less work on a software rasterizer. Only the reads along
// and across an edge, and the bloom, filter.
sampler2D PreHUDPassPointSampler
{
    Texture = PreHUDPassBackbuffer;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// The bloom: the small picture (a sixteenth of the screen each way) read
// through a filter, which enlarges it as the upsample pass would.
sampler2D BloomSampler
{
    Texture = UpsampledBuffer;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
};

code
{
#ifdef Z_VERTEX_SHADER
layout(location = Z_LOC_POSITION) in vec3 inPosition;
layout(location = Z_LOC_TEXCOORD0) in vec2 inTexCoord;
out vec2 texCoord;
// The small picture's coordinate: affine in the quad's, so the corners'
// interpolated give each pixel's.
out vec2 bloomCoord;

void PreHUDPassVS()
{
    gl_Position = vec4(inPosition, 1.0);
    texCoord = inTexCoord;
    bloomCoord = BloomRect.xy + inTexCoord * BloomRect.zw;
}
#endif

#ifdef Z_FRAGMENT_SHADER
in vec2 texCoord;
in vec2 bloomCoord;
out vec4 outColour;

// Fast approximate antialiasing: find the pixels on a contrast edge, the
// edge's direction and how far along it the pixel lies, then sample the
// picture shifted across the edge by the amount the edge covers the pixel.
// Preset: minimum contrast, contrast relative to the local maximum, the
// strength of the sub-pixel blend and the search steps along the edge.
@PRESET@

float Luma(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

float LumaAt(vec2 p)
{
    return Luma(texture(PreHUDPassSampler, p).rgb);
}

float LumaOfTexel(vec2 p)
{
    return Luma(texture(PreHUDPassPointSampler, p).rgb);
}

vec3 Antialias(vec2 pos)
{
    vec2 rcp = rcpFrame.xy;
    vec4 centre = texture(PreHUDPassPointSampler, pos);
    float lumaM = Luma(centre.rgb);
    float lumaN = LumaOfTexel(pos + vec2(0.0, -rcp.y));
    float lumaS = LumaOfTexel(pos + vec2(0.0, rcp.y));
    float lumaW = LumaOfTexel(pos + vec2(-rcp.x, 0.0));
    float lumaE = LumaOfTexel(pos + vec2(rcp.x, 0.0));
    float rangeMax = max(max(lumaN, lumaS), max(lumaW, max(lumaE, lumaM)));
    float rangeMin = min(min(lumaN, lumaS), min(lumaW, min(lumaE, lumaM)));
    float range = rangeMax - rangeMin;
    if (range < max(kEdgeThresholdMin, rangeMax * kEdgeThreshold))
        return centre.rgb;

    float lumaNW = LumaOfTexel(pos + vec2(-rcp.x, -rcp.y));
    float lumaNE = LumaOfTexel(pos + vec2(rcp.x, -rcp.y));
    float lumaSW = LumaOfTexel(pos + vec2(-rcp.x, rcp.y));
    float lumaSE = LumaOfTexel(pos + vec2(rcp.x, rcp.y));

    // Sub-pixel aliasing: how much the centre differs from its neighbourhood.
    float lumaL = (2.0 * (lumaN + lumaS + lumaW + lumaE) + lumaNW + lumaNE + lumaSW + lumaSE) / 12.0;
    float subpixA = clamp(abs(lumaL - lumaM) / range, 0.0, 1.0);
    float subpixB = smoothstep(0.0, 1.0, subpixA);
    float subpix = subpixB * subpixB * kSubpix;

    // Direction: the larger second difference across rows or columns.
    float edgeHorz = abs(lumaNW - 2.0 * lumaW + lumaSW) + 2.0 * abs(lumaN - 2.0 * lumaM + lumaS) +
                     abs(lumaNE - 2.0 * lumaE + lumaSE);
    float edgeVert = abs(lumaNW - 2.0 * lumaN + lumaNE) + 2.0 * abs(lumaW - 2.0 * lumaM + lumaE) +
                     abs(lumaSW - 2.0 * lumaS + lumaSE);
    bool horzSpan = edgeHorz >= edgeVert;
    float lengthSign = horzSpan ? rcp.y : rcp.x;
    if (!horzSpan)
    {
        lumaN = lumaW;
        lumaS = lumaE;
    }
    float gradientN = lumaN - lumaM;
    float gradientS = lumaS - lumaM;
    bool pairN = abs(gradientN) >= abs(gradientS);
    float gradient = max(abs(gradientN), abs(gradientS));
    if (pairN)
        lengthSign = -lengthSign;
    float lumaPair = 0.5 * ((pairN ? lumaN : lumaS) + lumaM);

    // Walk along the edge, half a pixel across it, both ways until the
    // contrast of the pair is lost.
    vec2 posB = pos;
    vec2 along = horzSpan ? vec2(rcp.x, 0.0) : vec2(0.0, rcp.y);
    if (horzSpan)
        posB.y += 0.5 * lengthSign;
    else
        posB.x += 0.5 * lengthSign;
    float gradientScaled = gradient * 0.25;
    vec2 posN = posB;
    vec2 posP = posB;
    float lumaEndN = 0.0;
    float lumaEndP = 0.0;
    bool doneN = false;
    bool doneP = false;
    for (int i = 0; i < kStepCount; ++i)
    {
        if (!doneN)
        {
            posN -= along * kSteps[i];
            lumaEndN = LumaAt(posN) - lumaPair;
            doneN = abs(lumaEndN) >= gradientScaled;
        }
        if (!doneP)
        {
            posP += along * kSteps[i];
            lumaEndP = LumaAt(posP) - lumaPair;
            doneP = abs(lumaEndP) >= gradientScaled;
        }
        if (doneN && doneP)
            break;
    }
    float dstN = horzSpan ? pos.x - posN.x : pos.y - posN.y;
    float dstP = horzSpan ? posP.x - pos.x : posP.y - pos.y;
    bool centreBelow = lumaM - lumaPair < 0.0;
    bool goodSpanN = (lumaEndN < 0.0) != centreBelow;
    bool goodSpanP = (lumaEndP < 0.0) != centreBelow;
    float spanLength = dstN + dstP;
    bool towardsN = dstN < dstP;
    float dst = min(dstN, dstP);
    bool goodSpan = towardsN ? goodSpanN : goodSpanP;
    float pixelOffset = spanLength > 0.0 ? 0.5 - dst / spanLength : 0.0;
    float offset = max(goodSpan ? pixelOffset : 0.0, subpix);
    vec2 finalPos = pos;
    if (horzSpan)
        finalPos.y += offset * lengthSign;
    else
        finalPos.x += offset * lengthSign;
    return texture(PreHUDPassSampler, finalPos).rgb;
}

vec4 Compose(vec3 bloom)
{
    vec4 centre = texture(PreHUDPassPointSampler, texCoord);
    vec3 colour = (kAntialias && bUseFXAA) ? Antialias(texCoord) : centre.rgb;
    colour += bloom * BloomScalar;
    colour *= 1.0 - 0.5 * PauseOpacity;
    return vec4(colour * FadeOut, 1.0);
}

// The small picture at this pixel, filtered.
vec3 Bloom()
{
    return max(texture(BloomSampler, bloomCoord).rgb, 0.0);
}

void PreHUDPassPS()
{
    outColour = Compose(pow(Bloom(), vec3(BloomPower)));
}

// At a bloom power of 1 the power is the bloom itself, and a power costs a
// logarithm and an exponential a channel.
void PreHUDPassLinearBloomPS()
{
    outColour = Compose(Bloom());
}
#endif
}

technique PreHUDPassTechnique
{
    pass P0
    {
        VertexShader = PreHUDPassVS;
        PixelShader = PreHUDPassPS;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
    }
}

technique PreHUDPassLinearBloom
{
    pass P0
    {
        VertexShader = PreHUDPassVS;
        PixelShader = PreHUDPassLinearBloomPS;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
    }
}
