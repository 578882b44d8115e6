# TEVRA_SANITIZE=address,undefined (or thread) instruments every target.
if(TEVRA_SANITIZE)
  add_compile_options(-fsanitize=${TEVRA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TEVRA_SANITIZE})
endif()
