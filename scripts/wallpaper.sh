# Sourced by the scripts that run lumorahost.exe from a folder of its own:
#   draw_wallpaper FILE: draws the 1280x720 PNG that background replacement puts behind the
#   person (KoWallpapers.png beside the service), with gnuplot
draw_wallpaper() {
  gnuplot <<GNUPLOT
set terminal png size 1280,720 background '#1d3557'
set output "$1"
unset border; unset tics; unset key
set xrange [0:16]; set yrange [0:9]
set object 1 rectangle from 0,0 to 16,3 fillcolor rgb '#2a9d8f' fillstyle solid noborder
set object 2 circle at 12,6 size 1.6 fillcolor rgb '#f4d35e' fillstyle solid noborder
set object 3 polygon from 0,3 to 4,6.5 to 8,3 to 0,3 fillcolor rgb '#457b9d' fillstyle solid noborder
set object 4 polygon from 5,3 to 9,7 to 13,3 to 5,3 fillcolor rgb '#a8dadc' fillstyle solid noborder
plot -1 notitle
GNUPLOT
}
