#include "profile/ProfileRoutes.h"

#include "foundation/ScreenRoutes.h"
#include "profile/album/MinePhotoAlbumVC.h"

void registerProfileRoutes()
{
    routes::fill<routes::MinePhotoAlbumVC>(
        [] { return routes::made<routes::MinePhotoAlbumVC>(std::make_shared<::MinePhotoAlbumVC>()); });
}
