-- The fixed text around every kernel: attributes, uniforms, varyings and macros, and the
-- main functions that call the kernels.
local kernel = {}

kernel.language = "glsl"
kernel.category = "default"
kernel.name = "default"

kernel.vertex = [[
attribute P_POSITION vec2 a_Position;
attribute P_UV vec3 a_TexCoord;
attribute P_COLOR vec4 a_ColorScale;
attribute P_DEFAULT vec4 a_UserData;

uniform P_DEFAULT float u_TotalTime;
uniform P_DEFAULT float u_DeltaTime;
uniform P_UV vec4 u_TexelSize;
uniform P_POSITION vec2 u_ContentScale;
uniform P_POSITION mat4 u_ViewProjectionMatrix;

#define OrvaneVertexUserData a_UserData
#define OrvaneTexCoord a_TexCoord.xy
#define OrvaneTotalTime u_TotalTime
#define OrvaneDeltaTime u_DeltaTime
#define OrvaneTexelSize u_TexelSize
#define OrvaneContentScale u_ContentScale

#if MASK_COUNT > 0
uniform P_POSITION mat3 u_MaskMatrix0;
#endif
#if MASK_COUNT > 1
uniform P_POSITION mat3 u_MaskMatrix1;
#endif
#if MASK_COUNT > 2
uniform P_POSITION mat3 u_MaskMatrix2;
#endif

varying P_POSITION vec2 v_Position;
varying P_UV vec2 v_TexCoord;
#ifdef TEX_COORD_Z
varying P_UV float v_TexCoordZ;
#endif
varying P_COLOR vec4 v_ColorScale;
varying P_DEFAULT vec4 v_UserData;

#if MASK_COUNT > 0
varying P_UV vec2 v_MaskUV0;
#endif
#if MASK_COUNT > 1
varying P_UV vec2 v_MaskUV1;
#endif
#if MASK_COUNT > 2
varying P_UV vec2 v_MaskUV2;
#endif

#ifdef Vyr_WEBGL_ENV
%s
#else
P_POSITION vec2 VertexKernel( P_POSITION vec2 position );
#endif

void main()
{
	v_TexCoord = a_TexCoord.xy;
#ifdef TEX_COORD_Z
	v_TexCoordZ = a_TexCoord.z;
#endif
	v_ColorScale = a_ColorScale;
	v_UserData = a_UserData;

	P_POSITION vec2 position = VertexKernel( a_Position );

#if MASK_COUNT > 0
	v_MaskUV0 = ( u_MaskMatrix0 * vec3( position, 1.0 ) ).xy;
#endif
#if MASK_COUNT > 1
	v_MaskUV1 = ( u_MaskMatrix1 * vec3( position, 1.0 ) ).xy;
#endif
#if MASK_COUNT > 2
	v_MaskUV2 = ( u_MaskMatrix2 * vec3( position, 1.0 ) ).xy;
#endif

	gl_Position = u_ViewProjectionMatrix * vec4( position, 0.0, 1.0 );
}
]]

kernel.fragment = [[
#ifdef GL_ES
#if FRAGMENT_SHADER_SUPPORTS_HIGHP
precision highp float;
#else
precision mediump float;
#endif
#endif

uniform sampler2D u_FillSampler0;
uniform sampler2D u_FillSampler1;

uniform P_DEFAULT float u_TotalTime;
uniform P_DEFAULT float u_DeltaTime;
uniform P_UV vec4 u_TexelSize;
uniform P_POSITION vec2 u_ContentScale;

varying P_POSITION vec2 v_Position;
varying P_UV vec2 v_TexCoord;
#ifdef TEX_COORD_Z
varying P_UV float v_TexCoordZ;
#endif
varying P_COLOR vec4 v_ColorScale;
varying P_DEFAULT vec4 v_UserData;

#define OrvaneColorScale( color ) (v_ColorScale*(color))
#define OrvaneVertexUserData v_UserData
#define OrvaneTotalTime u_TotalTime
#define OrvaneDeltaTime u_DeltaTime
#define OrvaneTexelSize u_TexelSize
#define OrvaneContentScale u_ContentScale
#define OrvaneSampler0 u_FillSampler0
#define OrvaneSampler1 u_FillSampler1

#if MASK_COUNT > 0
uniform sampler2D u_MaskSampler0;
varying P_UV vec2 v_MaskUV0;
#endif
#if MASK_COUNT > 1
uniform sampler2D u_MaskSampler1;
varying P_UV vec2 v_MaskUV1;
#endif
#if MASK_COUNT > 2
uniform sampler2D u_MaskSampler2;
varying P_UV vec2 v_MaskUV2;
#endif

#ifdef Vyr_WEBGL_ENV
%s
#else
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord );
#endif

void main()
{
#ifdef TEX_COORD_Z
	P_COLOR vec4 result = FragmentKernel( v_TexCoord.xy / v_TexCoordZ );
#else
	P_COLOR vec4 result = FragmentKernel( v_TexCoord );
#endif

#if MASK_COUNT > 0
	result *= texture2D( u_MaskSampler0, v_MaskUV0 ).r;
#endif
#if MASK_COUNT > 1
	result *= texture2D( u_MaskSampler1, v_MaskUV1 ).r;
#endif
#if MASK_COUNT > 2
	result *= texture2D( u_MaskSampler2, v_MaskUV2 ).r;
#endif

	gl_FragColor = result;
}
]]

return kernel
