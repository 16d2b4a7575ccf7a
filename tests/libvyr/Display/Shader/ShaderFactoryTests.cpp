#include "ShaderFactoryFixture.h"

#include "Vyr_Program.h"
#include "Vyr_Shader.h"
#include "Vyr_ShaderResource.h"

TEST_F( ShaderFactoryTest, BuiltInEffectShareOneResource )
{
	std::unique_ptr< Vyr::Shader > first( factory->NewShader( Vyr::ShaderName( "filter.blur" ) ) );
	std::unique_ptr< Vyr::Shader > second( factory->NewShader( Vyr::ShaderName( "filter.blur" ) ) );
	ASSERT_TRUE( first && second );
	EXPECT_NE( first.get(), second.get() );
	EXPECT_EQ( first->GetResource().Get(), second->GetResource().Get() );
	EXPECT_EQ( "blur", first->GetResource()->GetName() );
	EXPECT_EQ( log.text, "" );
}
