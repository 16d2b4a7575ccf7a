local broken = {}
broken.value = = 1
return broken
