/*
 * Gives scripts the download calls, with progress and isDone bound through getters alone so that
 * scripts can read but not set them. ExpectMD5 is not bound.
 */
#include "core/HttpDownLoad.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterHttpDownLoadLua(script::State& state) {
  script::Class<HttpDownLoad>(state, "HttpDownLoad")
      .Base<engine::MonoBehaviour>()
      .Property("progress", [](const HttpDownLoad& self) { return self.progress; })
      .Property("isDone", [](const HttpDownLoad& self) { return self.isDone; })
      .Method("DownLoad", &HttpDownLoad::DownLoad)
      .Method("DownLoadPic", &HttpDownLoad::DownLoadPic)
      .Method("DestroyThis", &HttpDownLoad::DestroyThis);
}

}  // namespace vantaro
